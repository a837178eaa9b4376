// The page in headless Firefox (over WebDriver BiDi), opened from disk: the
// same files as the native program, and no request to the network.
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {ArgumentsFor, LaunchFirefox, MakeInPage, NativeDigests, PageOfSuite} from './harness.mjs';

describe('the page in Firefox', {timeout: 600000}, () => {
  const opened = PageOfSuite(LaunchFirefox);

  test('seed 2027 on A4: the native program\'s files', {timeout: 180000}, async () => {
    const options = {seed: '2027', paper: 'a4'};
    const made = await MakeInPage(opened.page, options);
    assert.equal(made.refusal, undefined);
    assert.deepEqual(made.digests, NativeDigests(ArgumentsFor(options)));
  });

  test('the page asked the network for nothing', {timeout: 10000}, async () => {
    assert.deepEqual(opened.requests.filter((url) => !/^(blob|data):/.test(url)), []);
    assert.deepEqual(opened.problems, []);
  });
});
