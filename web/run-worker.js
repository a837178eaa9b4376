// The program's runs, each on an instance of its own, as the page makes
// them (web/interface.js): on its own thread, and as the script of its
// workers, which the page makes from the program's loader and this file.
//
//   QuadsheetsRuns.kOutputFolder         the folder main is told to write into
//   QuadsheetsRuns.Instantiate(module)   a new instance, {program: a promise
//                                        of it, out, err, status}
//   QuadsheetsRuns.Run(made, program, {args, sets, environment})
//     runs main on the instance with `args`, making the PDFs of `sets` (a
//     bit a set) with `environment` among its variables; returns [{status,
//     out, err, files}, the files' buffers]; throws what stopped the
//     instance where it was stopped
//   QuadsheetsRuns.Contents(FS, path)    the bytes of a file of an
//                                        instance's file system
//
// In a worker the page sends it messages:
//   {module}                       the compiled program, once, first
//   {id, args, sets, environment}  a run
// and the worker says {id, begun: true} as the run's main starts, then
// answers each run with one of
//   {id, run: {status, out, err, files}}  the run's end and its folder's files
//   {id, stopped: message}  the engine stopped the instance (a trap, an abort)
//   {id, failed: message}   no instance could be made (no memory for one)
// While it waits for a run, the worker makes the instance that run will use.
// The worker calls the two functions through QuadsheetsRuns, so that the
// page's tests can make them faulty there.
(function (scope) {
  'use strict';

  const kOutputFolder = '/out';

  function Instantiate(module) {
    const made = {out: [], err: [], status: null};
    made.program = new Promise((resolve, reject) => {
      QuadsheetsProgram({
        noInitialRun: true,
        print: (line) => made.out.push(line),
        printErr: (line) => made.err.push(line),
        instantiateWasm(imports, receive) {
          WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module), reject);
          return {};
        },
        onAbort: (what) => reject(new Error('The program stopped: ' + what)),
        onExit: (code) => { made.status = code; },
        // The end of the run ends this instance only, never the page or
        // the worker.
        quit: (code, thrown) => { made.status = code; throw thrown; },
      }).then(resolve, reject);
    });
    // A failure is read when a run asks for the instance, not before.
    made.program.catch(() => {});
    return made;
  }

  // The bytes of the file at `path`, a Uint8Array. The program writes each
  // file in one write, which leaves the file a buffer of its exact size;
  // that buffer is taken as it is, for copying it cost a run a tenth of its
  // time. Any other file is copied.
  function Contents(FS, path) {
    const node = FS.lookupPath(path).node;
    const bytes = node.contents;
    if (ArrayBuffer.isView(bytes) && bytes.byteOffset === 0 && bytes.byteLength === node.usedBytes &&
        bytes.buffer.byteLength === node.usedBytes) {
      return new Uint8Array(bytes.buffer);
    }
    return FS.readFile(path);
  }

  function Run(made, program, {args, sets, environment}) {
    program.FS.mkdir(kOutputFolder);
    Object.assign(program.ENV, environment || {});
    program._quadsheets_make_pdfs_of(sets);
    const returned = program.callMain(args);
    const files = {};
    const buffers = new Set();
    for (const name of program.FS.readdir(kOutputFolder).sort()) {
      if (name === '.' || name === '..') continue;
      files[name] = Contents(program.FS, kOutputFolder + '/' + name);
      buffers.add(files[name].buffer);
    }
    const status = made.status === null ? returned : made.status;
    return [{status, out: made.out.join('\n'), err: made.err.join('\n'), files}, [...buffers]];
  }

  const runs = {kOutputFolder, Instantiate, Run, Contents};
  scope.QuadsheetsRuns = runs;
  if (typeof WorkerGlobalScope === 'undefined' || !(scope instanceof WorkerGlobalScope)) return;

  let compiled = null;
  let next = null;

  async function Answer(job) {
    // The instance made ahead, or where it could not be made, one made now.
    let made = next;
    next = null;
    let program;
    try {
      program = await made.program;
    } catch {
      made = runs.Instantiate(compiled);
      try {
        program = await made.program;
      } catch (error) {
        return [{id: job.id, failed: String(error && error.message || error)}, []];
      }
    }
    scope.postMessage({id: job.id, begun: true});
    try {
      const [run, buffers] = runs.Run(made, program, job);
      return [{id: job.id, run}, buffers];
    } catch (error) {
      if (error instanceof WebAssembly.RuntimeError) return [{id: job.id, stopped: error.message}, []];
      return [{id: job.id, failed: String(error && error.message || error)}, []];
    }
  }

  scope.onmessage = async ({data}) => {
    if (data.module) {
      compiled = data.module;
      next = runs.Instantiate(compiled);
      return;
    }
    const [answer, buffers] = await Answer(data);
    scope.postMessage(answer, buffers);
    next = runs.Instantiate(compiled);
  };
})(self);
