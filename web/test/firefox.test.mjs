// The page in headless Firefox ESR (puppeteer over WebDriver BiDi), opened
// from disk: the suite every engine runs.
import {LaunchFirefoxDriver} from './engine.mjs';
import {PageSuite} from './page-suite.mjs';

PageSuite('Firefox', LaunchFirefoxDriver);
