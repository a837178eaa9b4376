// A worker of the page (web/interface.js), which runs the program, each run
// on an instance of its own. The page makes it from the program's loader
// and this script, and sends it messages:
//   {module}                       the compiled program, once, first
//   {id, args, sets, environment}  a run: main's arguments, the sets whose
//                                  PDFs it makes (a bit each) and variables
//                                  of its environment
// and the worker says {id, begun: true} as the run's main starts, then
// answers each run with one of
//   {id, run: {status, out, err, files}}  the run's end and its folder's files
//   {id, stopped: message}  the engine stopped the instance (a trap, an abort)
//   {id, failed: message}   no instance could be made (no memory for one)
// While it waits for a run, the worker makes the instance that run will use.
'use strict';

const kOutputFolder = '/out';

let compiledProgram = null;
let next = null;

function Instantiate() {
  const made = {out: [], err: [], status: null};
  made.program = new Promise((resolve, reject) => {
    QuadsheetsProgram({
      noInitialRun: true,
      print: (line) => made.out.push(line),
      printErr: (line) => made.err.push(line),
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(compiledProgram, imports).then((instance) => receive(instance, compiledProgram), reject);
        return {};
      },
      onAbort: (what) => reject(new Error('The program stopped: ' + what)),
      onExit: (code) => { made.status = code; },
      // The end of the run ends this instance only, never the worker.
      quit: (code, thrown) => { made.status = code; throw thrown; },
    }).then(resolve, reject);
  });
  // A failure is read when a run asks for the instance, not before.
  made.program.catch(() => {});
  return made;
}

// Runs main on `made`'s instance; returns what `run` answers, with the
// buffers of the files to hand over.
function Run(made, program, {args, sets, environment}) {
  program.FS.mkdir(kOutputFolder);
  Object.assign(program.ENV, environment || {});
  program._quadsheets_make_pdfs_of(sets);
  const returned = program.callMain(args);
  const files = {};
  const buffers = [];
  for (const name of program.FS.readdir(kOutputFolder).sort()) {
    if (name === '.' || name === '..') continue;
    files[name] = program.FS.readFile(kOutputFolder + '/' + name);
    buffers.push(files[name].buffer);
  }
  const status = made.status === null ? returned : made.status;
  return [{status, out: made.out.join('\n'), err: made.err.join('\n'), files}, buffers];
}

async function Answer(job) {
  // The instance made ahead, or where it could not be made, one made now.
  let made = next;
  next = null;
  let program;
  try {
    program = await made.program;
  } catch {
    made = Instantiate();
    try {
      program = await made.program;
    } catch (error) {
      return [{id: job.id, failed: String(error && error.message || error)}, []];
    }
  }
  postMessage({id: job.id, begun: true});
  try {
    const [run, buffers] = Run(made, program, job);
    return [{id: job.id, run}, buffers];
  } catch (error) {
    if (error instanceof WebAssembly.RuntimeError) return [{id: job.id, stopped: error.message}, []];
    return [{id: job.id, failed: String(error && error.message || error)}, []];
  }
}

onmessage = async ({data}) => {
  if (data.module) {
    compiledProgram = data.module;
    next = Instantiate();
    return;
  }
  const [answer, buffers] = await Answer(data);
  postMessage(answer, buffers);
  next = Instantiate();
};
