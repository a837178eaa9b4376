#include "services/pdf/pdf_queue.h"

#include <pthread.h>
#include <signal.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

#include "services/host/failure.h"
#include "services/algebra/set_content.h"
#include "services/pdf/typeset_pages.h"

namespace quadsheets {

namespace {

// Making a set's facsimile PDF takes longer than the run takes to write
// the set's files (some 0.45 ms against 0.36): one worker falls behind,
// two keep up. The typeset files take some 1 ms each, the worked solutions
// 3 ms: with all three, ten workers finish the last sets' files soonest
// where the cores are there (a --solutions run 2.9 times a plain one,
// against 3.2 with six, timed side by side), but never more than the
// process's CPUs. The first file queued starts the first worker, which
// starts the others: a start takes some 60 microseconds, which the placing
// thread would otherwise spend before it writes the next set.
//
// Each worker is started on a CPU other than its starter's. Linux tends to
// put a new thread on its starter's CPU, where it waits behind the busy
// starter until the scheduler moves it, often a few milliseconds (timed);
// started elsewhere, it runs within some 0.3 ms. Once it runs, it may go
// anywhere the process may.
constexpr int kTextWorkers = 2;
constexpr int kWorkers = 10;

struct Job {
  PdfRequest request;
  PdfBytes bytes;
  FailureCode code = 0;
  bool taken = false;  // by a worker or the calling thread; guarded by Queue::mutex
  bool made = false;   // guarded by Queue::mutex
  // What a typeset file is made from, some 25 kB, made by the thread that
  // makes the file: the placing thread, which queues the job, never
  // touches those pages.
  std::optional<SetContent> content;
};

struct Queue {
  std::mutex mutex;
  std::condition_variable queued;  // a job or the close, for the workers
  std::condition_variable made;    // a job made, for the placing thread
  // Each job on the heap, so that one a worker makes stays where it is
  // while later ones are added.
  std::vector<std::unique_ptr<Job>> jobs;
  std::size_t next_to_make = 0;  // the first job not taken
  bool closed = false;           // no more jobs will come
  bool cannot_start = false;     // a thread could not be started: no more are tried
  // Guarded by `mutex`: the placing thread starts the first worker and
  // that worker the others, each recorded here once started.
  pthread_t workers[kWorkers];
  int workers_started = 0;
  int workers_wanted = 0;  // at most kWorkers
  bool starting = false;   // a thread is starting workers
  // The files placed by the last PlaceQueuedPdfs, their memory handed back
  // only when the next ones are placed: a run ends right after placing,
  // and handing back some megabytes there costs a millisecond for nothing.
  std::vector<std::unique_ptr<Job>> placed;
};

// The queue is never destroyed: a process that ends while a worker runs
// must not free a job under it, nor destroy a condition it waits on (which
// would wait for the worker, forever).
Queue& TheQueue() {
  static Queue* const queue = new Queue;
  return *queue;
}

TypesetFile FileOf(PdfKind kind) {
  switch (kind) {
    case PdfKind::kTypesetKey:
      return TypesetFile::kKey;
    case PdfKind::kTypesetSolutions:
      return TypesetFile::kSolutions;
    default:
      return TypesetFile::kSheets;
  }
}

void Make(Job& job) {
  PdfRequest& request = job.request;
  if (request.kind == PdfKind::kTextPages) {
    job.code = MakePdf(request.title, request.producer, &request.pages, request.layout, &job.bytes);
    return;
  }
  std::string_view texts[kSetSheets + 1];
  const std::vector<std::string>* set_texts = request.set_texts.get();
  if (set_texts == nullptr || set_texts->size() != kSetSheets + 1) {
    job.code = kDeviceFailure;
    return;
  }
  for (int i = 0; i <= kSetSheets; ++i) texts[i] = (*set_texts)[static_cast<std::size_t>(i)];
  // On the heap of the job, not a worker's stack.
  SetContent& content = job.content.emplace();
  if (!ReadSetContent(texts, &content)) {
    job.code = kDeviceFailure;
    return;
  }
  SetPages pages(content, request.set, FileOf(request.kind), request.typeset_layout);
  job.code = MakeTypesetPdf(request.title, request.producer, pages, request.layout.width,
                            request.layout.height, &job.bytes);
}

bool use_workers = true;
void (*placer_waits_hook)() = nullptr;
void (*worker_made_hook)() = nullptr;

// The next job for a worker: the first worked-solutions file not taken,
// the longest to make by three times, else the first job not taken; so the
// last set's solutions are not left to start after its shorter files.
// REQUIRES: queue.mutex is held, and a job is not taken.
Job& TakeJob(Queue& queue) {
  Job* job = queue.jobs[queue.next_to_make].get();
  for (std::size_t i = queue.next_to_make; i < queue.jobs.size(); ++i) {
    Job& candidate = *queue.jobs[i];
    if (!candidate.taken && candidate.request.kind == PdfKind::kTypesetSolutions) {
      job = &candidate;
      break;
    }
  }
  job->taken = true;
  while (queue.next_to_make < queue.jobs.size() && queue.jobs[queue.next_to_make]->taken) {
    ++queue.next_to_make;
  }
  return *job;
}

// A worker: makes the queued jobs until the queue is closed and none is
// left.
void* Work(void* /*unused*/) {
  Queue& queue = TheQueue();
  std::unique_lock<std::mutex> lock(queue.mutex);
  for (;;) {
    queue.queued.wait(lock, [&queue] {
      return queue.next_to_make < queue.jobs.size() || queue.closed;
    });
    if (queue.next_to_make == queue.jobs.size()) return nullptr;
    Job& job = TakeJob(queue);
    lock.unlock();
    Make(job);
    if (worker_made_hook != nullptr) worker_made_hook();
    lock.lock();
    job.made = true;
    // Only the placing thread waits for a job to be made.
    queue.made.notify_one();
  }
}


#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// The CPUs the process may run on, read when a batch's first worker is
// asked for (no worker runs then); empty where they could not be read.
cpu_set_t process_cpus;
#endif

// At most `wanted`, and no more workers than the CPUs the process may run
// on: more only take turns on the same CPUs, each with memory of its own to
// fault in. (The placing thread mostly waits: for the file system while it
// writes, then for the workers.)
int AtMostTheCpus(int wanted) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  int count = CPU_COUNT(&process_cpus);
  if (count > 0 && count < wanted) return count;
#endif
  return wanted;
}

// A worker's start: where it was started away from its starter's CPU, it
// may now run on any of the process's.
void RunAnywhere() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  if (CPU_COUNT(&process_cpus) > 0) sched_setaffinity(0, sizeof process_cpus, &process_cpus);
#endif
}

void* StartedWork(void* /*unused*/) {
  RunAnywhere();
  return Work(nullptr);
}

// Starts a thread running `body` into `thread`, on another CPU than this
// thread's where the process has one; false if none could be started. On
// POSIX hosts it blocks every signal, so that a signal that ends the run
// reaches the placing thread and cuts short a write it waits in (Windows
// calls its console handler on a thread of its own).
bool StartThread(pthread_t* thread, void* (*body)(void*)) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  cpu_set_t away = process_cpus;
  int here = sched_getcpu();
  if (here >= 0 && CPU_ISSET(here, &away) && CPU_COUNT(&away) > 1) {
    CPU_CLR(here, &away);
    // Where this cannot be asked, the thread starts wherever Linux puts it.
    (void)pthread_attr_setaffinity_np(&attributes, sizeof away, &away);
  }
#endif
#if !defined(_WIN32)
  sigset_t all, own;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &own);
#endif
  bool started = pthread_create(thread, &attributes, body, nullptr) == 0;
#if !defined(_WIN32)
  pthread_sigmask(SIG_SETMASK, &own, nullptr);
#endif
  pthread_attr_destroy(&attributes);
  return started;
}

// Starts workers, one at a time, until as many run as are wanted or one
// cannot be started, then marks the starting done.
// REQUIRES: this thread set queue.starting.
void StartOtherWorkers(Queue& queue) {
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(queue.mutex);
      if (queue.cannot_start || queue.workers_started >= queue.workers_wanted) {
        queue.starting = false;
        return;
      }
    }
    pthread_t thread;
    bool started = StartThread(&thread, StartedWork);
    std::lock_guard<std::mutex> lock(queue.mutex);
    if (!started) {
      queue.cannot_start = true;
      queue.starting = false;
      return;
    }
    queue.workers[queue.workers_started++] = thread;
  }
}

// The first worker: starts the others, then works as they do.
void* StartOthersAndWork(void* /*unused*/) {
  RunAnywhere();
  StartOtherWorkers(TheQueue());
  return Work(nullptr);
}

// Asks for `wanted` workers in all, as many as the process has CPUs and the
// host has threads for.
// Starts the first, which starts the others, where none runs yet; where
// workers run and none is being started, starts the ones more asked for.
void StartWorkers(Queue& queue, int wanted) {
  if (!use_workers) return;
  std::unique_lock<std::mutex> lock(queue.mutex);
  if (queue.cannot_start) return;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  if (queue.workers_started == 0 && !queue.starting &&
      sched_getaffinity(0, sizeof process_cpus, &process_cpus) != 0) {
    CPU_ZERO(&process_cpus);
  }
#endif
  wanted = AtMostTheCpus(wanted);
  if (wanted <= queue.workers_wanted) return;
  queue.workers_wanted = wanted;
  if (queue.starting) return;  // the starting thread sees the new count
  queue.starting = true;
  if (queue.workers_started > 0) {
    lock.unlock();
    StartOtherWorkers(queue);
    return;
  }
  // The lock is held while the first starts, so that it finds itself
  // recorded before it records the others.
  if (!StartThread(&queue.workers[0], StartOthersAndWork)) {
    queue.cannot_start = true;
    queue.starting = false;
    return;
  }
  queue.workers_started = 1;
}

}  // namespace

void QueuePdf(PdfRequest request) {
  CountServiceCall();
  Queue& queue = TheQueue();
  // `new Job`, not `new Job()` (std::make_unique): value-initializing would
  // first zero the whole job, the 25 kB of its set content's storage too,
  // on this thread, which the next set's texts wait for.
  std::unique_ptr<Job> job(new Job);
  job->request = std::move(request);
  Job& added = *job;
  StartWorkers(queue, added.request.kind == PdfKind::kTextPages ? kTextWorkers : kWorkers);
  bool make_here;
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.jobs.push_back(std::move(job));
    // Without a worker the job is made here and now, as a worker would.
    make_here = queue.workers_started == 0;
    if (make_here) {
      added.taken = true;
      queue.next_to_make = queue.jobs.size();
    }
  }
  if (!make_here) {
    queue.queued.notify_one();
    return;
  }
  Make(added);
  std::lock_guard<std::mutex> lock(queue.mutex);
  added.made = true;
}

void PlaceQueuedPdfs() {
  Queue& queue = TheQueue();
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    queue.closed = true;
  }
  queue.queued.notify_all();
  for (std::size_t i = 0;; ++i) {
    Job* job = nullptr;
    {
      std::unique_lock<std::mutex> lock(queue.mutex);
      if (i == queue.jobs.size()) break;
      job = queue.jobs[i].get();
      queue.made.wait(lock, [job] {
        if (job->made) return true;
        if (placer_waits_hook != nullptr) placer_waits_hook();
        return false;
      });
    }
    CountServiceCall();
    FailureCode code = job->code;
    if (code == 0) code = PlacePdf(job->request.name, job->bytes);
    if (code != 0) ReportFailure(code);
  }
  // Every job is made, so the workers end. The first ends only after it
  // has started the others, so once it has ended their count is final.
  pthread_t first{};
  int started;
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    started = queue.workers_started;
    if (started > 0) first = queue.workers[0];
  }
  if (started > 0) {
    pthread_join(first, nullptr);
    std::lock_guard<std::mutex> lock(queue.mutex);
    started = queue.workers_started;
  }
  for (int i = 1; i < started; ++i) pthread_join(queue.workers[i], nullptr);
  std::lock_guard<std::mutex> lock(queue.mutex);
  queue.placed = std::move(queue.jobs);
  queue.jobs.clear();
  queue.next_to_make = 0;
  queue.closed = false;
  queue.cannot_start = false;
  queue.workers_started = 0;
  queue.workers_wanted = 0;
}

void UsePdfWorkers(bool use) { use_workers = use; }

void SetPdfHandOverHooks(void (*placer_waits)(), void (*worker_made)()) {
  placer_waits_hook = placer_waits;
  worker_made_hook = worker_made;
}

}  // namespace quadsheets
