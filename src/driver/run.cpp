#include "driver/run.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

#include "driver/naming.h"
#include "driver/outfile.h"
#include "driver/pool.h"
#include "util/filename.h"
#include "util/host.h"
#include "util/text.h"

namespace quorvex {

namespace {

struct Outcome {
  bool failed = false;
  bool warned = false;
};

// For each input, the earlier input that writes the same output, if any.
std::vector<size_t> earlier_writers(const std::vector<Input>& inputs, const RunSettings& settings) {
  std::vector<size_t> after(inputs.size(), kNoTask);
  std::unordered_map<std::string, size_t> last;
  last.reserve(inputs.size());
  const OutputKeys keys;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const Input& in = inputs[i];
    if (!in.fault.empty() || is_filter(in.name, settings.file)) continue;
    const Target t = target_of(in, settings.output_dir);
    if (!t.format) continue;
    auto [it, fresh] = last.try_emplace(keys.of(t.output), i);
    if (!fresh) after[i] = std::exchange(it->second, i);
  }
  return after;
}

// True when a folder below a walked one is named like an output (`x.qz/`,
// in any letter case): with --output-dir, the output folder made for the
// files in it may take the name of another file's output, and which of the
// two comes first decides which fails.
bool has_folder_like_output(const std::vector<Input>& inputs) {
  for (const Input& in : inputs) {
    if (in.below == Input::kNamed) continue;
    const std::string_view below = std::string_view(in.name).substr(std::min(in.below, in.name.size()));
    for (size_t dot = below.find('.'); dot != std::string_view::npos; dot = below.find('.', dot + 1))
      if (dot + 3 < below.size() && iequals(below.substr(dot, 3), ".qz") && host::is_path_separator(below[dot + 3]))
        return true;
  }
  return false;
}

// The output folder a worker made or found last: files of one folder come
// one after the other, and it is not looked at again for each.
struct MadeFolder {
  std::string name;
  bool fresh = false;  // made by this worker: empty but for what this run put in it
};

// The folders an output under --output-dir goes into; the error number
// when they cannot be made.
int make_folders_for(const std::string& output, MadeFolder& made) {
  const std::filesystem::path folder = path_of(output).parent_path();
  std::string name = name_of(folder);
  if (!made.name.empty() && name == made.name) return 0;
  std::error_code ec;
  const bool fresh = std::filesystem::create_directories(folder, ec);
  if (!ec) {
    made.name = std::move(name);
    made.fresh = fresh;
    return 0;
  }
  const std::error_condition why = ec.default_error_condition();
  return why.category() == std::generic_category() ? why.value() : EIO;
}

class Run {
 public:
  Run(const std::vector<Input>& inputs, const RunSettings& settings, unsigned workers)
      : inputs_(inputs), settings_(settings), after_(earlier_writers(inputs, settings)),
        writer_(inputs.size(), kNoTask), made_(workers),
        trust_fresh_(!settings.file.no_clobber) {}

  // Converts input i on worker `worker`, reporting to `con`.
  // Memory that runs out in the driver's own work for a file (its names,
  // its messages) fails that file alone; the conversion's own memory faults
  // come back in its outcome.
  Outcome step(size_t i, unsigned worker, Consoles& con) {
    try {
      return convert_one(i, made_[worker], con);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // Telling it takes memory too; without any, the file fails untold.
    try {
      con.fault(inputs_[i].name, "not enough memory to convert it");
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return {true, false};
  }

 private:
  Outcome convert_one(size_t i, MadeFolder& made, Consoles& con) {
    const Input& in = inputs_[i];
    if (!in.fault.empty()) {
      con.fault(in.name, in.fault);
      return {true, false};
    }
    Target t = target_of(in, settings_.output_dir);
    if (t.format && !settings_.output_dir.empty() && !is_filter(in.name, settings_.file)) {
      t.folder_errno = make_folders_for(t.output, made);
      // In a folder this worker made, only an earlier input of the run can
      // have written the name: the look for it is left out (most outputs
      // of an archive).
      t.absent = trust_fresh_ && t.folder_errno == 0 && made.fresh && after_[i] == kNoTask;
    }
    const FileResult r = convert_file(in, t, settings_.file, con);
    const size_t before = after_[i] == kNoTask ? kNoTask : writer_[after_[i]];
    writer_[i] = r.written ? i : before;
    Outcome o{!r.converted, r.warned};
    if (r.written && before != kNoTask && settings_.tell_replaced) {
      con.fault(t.output, "replaced the output of " + shown_name(inputs_[before].name) + " by that of " +
                              shown_name(in.name));
      o.warned = true;
    }
    return o;
  }

 public:
  size_t after(size_t i) const { return after_[i]; }

 private:
  const std::vector<Input>& inputs_;
  const RunSettings& settings_;
  const std::vector<size_t> after_;
  std::vector<size_t> writer_;  // the input whose output the file of input i holds after it
  std::vector<MadeFolder> made_;  // for each worker, the output folder it made last
  // A folder made by this run holds no names but this run's, unless
  // --no-clobber must tell a name the file system takes for another (letter
  // case): that one looks.
  const bool trust_fresh_;
};

void count(Tally& tally, const Outcome& o) {
  ++tally.files;
  if (o.failed) ++tally.failed;
  else ++tally.converted;
  if (o.warned) ++tally.warned;
}

// What one file told, held until its turn.
struct Held {
  std::string out, err;
  Outcome outcome;
};

// Where a worker's file tells what it tells, before it is held.
struct Told {
  Sink out = Sink::memory();
  Sink err = Sink::memory();
};

// The folder part of a name, up to its last separator.
std::string_view folder_part(const std::string& name) {
  size_t end = name.size();
  while (end > 0 && !host::is_path_separator(name[end - 1])) --end;
  return std::string_view(name).substr(0, end);
}

// The files of one folder go to one worker, this many at a time: workers
// then write into folders of their own instead of waiting for each other
// on one, and each folder is made (and found empty) once.
constexpr size_t kBatch = 128;

}  // namespace

Tally convert_inputs(const std::vector<Input>& inputs, const RunSettings& settings, Consoles& con) {
  prepare_outputs();
  // No more threads than files; one when a folder and a file of the run
  // may want one output name, to keep the order that decides between them.
  auto workers = static_cast<unsigned>(std::min<size_t>(std::max(settings.jobs, 1u), inputs.size()));
  if (!settings.output_dir.empty() && has_folder_like_output(inputs)) workers = 1;
  const bool one_job = workers <= 1;
  Run run(inputs, settings, one_job ? 1 : workers);
  Tally tally;
  if (one_job) {
    for (size_t i = 0; i < inputs.size(); ++i) count(tally, run.step(i, 0, con));
    return tally;
  }
  // A filter run has one stream for both: each file keeps that one too.
  const bool one_stream = con.out == con.err;
  OrderedRun pool;
  pool.count = inputs.size();
  pool.workers = workers;
  // An echo holds a whole output until its turn: files are then handed out
  // one at a time, and few are held. Else what is held is a few lines
  // at most, and four batches for each worker fit (no more than the files).
  const size_t batch = settings.file.echo ? 1 : kBatch;
  pool.window = std::min(size_t{workers} * 4 * batch, inputs.size());
  std::vector<Held> held(pool.window);
  std::vector<Told> told(workers);
  pool.after = [&](size_t i) { return run.after(i); };
  if (batch > 1) {
    pool.batch_end = [&](size_t i) {
      const std::string_view folder = folder_part(inputs[i].name);
      size_t end = i + 1;
      while (end < inputs.size() && end - i < batch && folder_part(inputs[end].name) == folder) ++end;
      return end;
    };
  }
  pool.task = [&](size_t i, size_t slot, unsigned worker) {
    Told& t = told[worker];
    Consoles mine{&t.out, one_stream ? &t.out : &t.err};
    Held& h = held[slot];
    h.outcome = run.step(i, worker, mine);
    h.out = t.out.take_contents();
    h.err = t.err.take_contents();
  };
  pool.report = [&](size_t, size_t slot) {
    Held& h = held[slot];
    con.out->write(h.out);
    con.out->flush();
    if (!one_stream) {
      con.err->write(h.err);
      con.err->flush();
    }
    h.out = std::string();
    h.err = std::string();
    count(tally, h.outcome);
  };
  run_ordered(pool);
  return tally;
}

}  // namespace quorvex
