// The program's runs, each on an instance of its own, as the page makes
// them (web/interface.js): on its own thread, and as the script of its
// workers, which the page makes from the program's loader and this file.
//
//   QuadsheetsRuns.Instantiate(module, memory)
//     a new instance, {program: a promise of it, out, err, status, memory};
//     on `memory` where one is given (QuadsheetsRuns.Reused), else on a
//     memory of its own, which `memory` then holds
//   QuadsheetsRuns.Run(made, program, {args, sets, environment})
//     runs main on the instance with `args`, making the PDFs of `sets` (a
//     bit a set) with `environment` among its variables; returns [{status,
//     out, err, files}, the files' buffers]; throws what stopped the
//     instance where it was stopped
//   QuadsheetsRuns.Files(program)        the files the run on `program`
//                                        left: {NAME: Uint8Array}, each
//                                        its own buffer, names in order
//   QuadsheetsRuns.Reused(made)          the memory of `made`, its every
//                                        byte zero, where it is still the
//                                        size it was made; else null
//
// In a worker the page sends it messages:
//   {module}                       the compiled program, once, first
//   {id, args, sets, environment}  a run
// and the worker says {id, begun: true} as the run's main starts, then
// answers each run with one of
//   {id, run: {status, out, err, files}}  the run's end and the files it wrote
//   {id, stopped: message}  the engine stopped the instance (a trap, an abort)
//   {id, failed: message}   no instance could be made (no memory for one)
// While it waits for a run, the worker makes the instance that run will use,
// on the memory of the run before, zeroed: as a memory made new, but one
// memory a worker. Each instance that holds a memory of its own keeps it
// until the engine collects it, and WebKit's engine gives eight memories at
// a time in a page its fast bounds checks: past them it collects at once,
// and where that frees none, runs the instance on code that it compiles
// again, for checked bounds, while the runs wait (doc/performance.md).
// The worker calls the two functions through QuadsheetsRuns, so that the
// page's tests can make them faulty there.
(function (scope) {
  'use strict';

  function Instantiate(module, memory = null) {
    const made = {out: [], err: [], status: null, memory: null, bytes: 0};
    made.program = new Promise((resolve, reject) => {
      QuadsheetsProgram({
        noInitialRun: true,
        ...(memory ? {wasmMemory: memory} : {}),
        print: (line) => made.out.push(line),
        printErr: (line) => made.err.push(line),
        instantiateWasm(imports, receive) {
          // The instance's memory (`memory`, or the one the loader made),
          // as it is before the program runs.
          for (const names of Object.values(imports)) {
            for (const value of Object.values(names)) {
              if (value instanceof WebAssembly.Memory) {
                made.memory = value;
                made.bytes = value.buffer.byteLength;
              }
            }
          }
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

  const kNames = new TextDecoder();

  // The program writes its files into its own memory (generator/main.cc),
  // where they are read from its table of them; each is copied out, so that
  // it holds no more than its bytes and can be handed on by itself.
  function Files(program) {
    const at = program._quadsheets_files();
    // Read after the call, which may have grown the memory.
    const heap = program.HEAPU8;
    const count = new Uint32Array(heap.buffer, at, 1)[0];
    const table = new Uint32Array(heap.buffer, at + 4, 4 * count);
    const files = {};
    for (let i = 0; i < 4 * count; i += 4) {
      const name = kNames.decode(heap.subarray(table[i], table[i] + table[i + 1]));
      files[name] = heap.slice(table[i + 2], table[i + 2] + table[i + 3]);
    }
    return files;
  }

  function Run(made, program, {args, sets, environment}) {
    Object.assign(program.ENV, environment || {});
    program._quadsheets_make_pdfs_of(sets);
    const returned = program.callMain(args);
    const files = Files(program);
    const status = made.status === null ? returned : made.status;
    return [{status, out: made.out.join('\n'), err: made.err.join('\n'), files},
            Object.values(files).map((bytes) => bytes.buffer)];
  }

  // A run that grew its memory leaves it larger than a new one; that one is
  // not used again.
  function Reused(made) {
    const memory = made && made.memory;
    if (!memory || memory.buffer.byteLength !== made.bytes) return null;
    new Uint8Array(memory.buffer).fill(0);
    return memory;
  }

  const runs = {Instantiate, Run, Files, Reused};
  scope.QuadsheetsRuns = runs;
  if (typeof WorkerGlobalScope === 'undefined' || !(scope instanceof WorkerGlobalScope)) return;

  let compiled = null;
  let next = null;

  async function Answer(job) {
    // The instance made ahead, or where it could not be made, one made now
    // on a memory of its own.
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
      return [{id: job.id, run}, buffers, made];
    } catch (error) {
      // A stopped instance's memory is not used again.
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
    const [answer, buffers, made] = await Answer(data);
    scope.postMessage(answer, buffers);
    next = runs.Instantiate(compiled, runs.Reused(made));
  };
})(self);
