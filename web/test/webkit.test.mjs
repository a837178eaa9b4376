// The page in WebKitGTK (Debian's MiniBrowser through WebKitWebDriver, on a
// display of Xvfb's), opened from disk: the suite every engine runs.
import {LaunchWebKitDriver} from './engine.mjs';
import {PageSuite} from './page-suite.mjs';

PageSuite('WebKit', LaunchWebKitDriver, {agreeing: 2});
