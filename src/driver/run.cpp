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

// The folders an output under --output-dir goes into; the error number
// when they cannot be made. `made` is the folder this worker made last:
// files of one folder come one after the other, and it is not looked at
// again for each.
int make_folders_for(const std::string& output, std::string& made) {
  const std::filesystem::path folder = path_of(output).parent_path();
  std::string name = name_of(folder);
  if (!made.empty() && name == made) return 0;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!ec) {
    made = std::move(name);
    return 0;
  }
  const std::error_condition why = ec.default_error_condition();
  return why.category() == std::generic_category() ? why.value() : EIO;
}

class Run {
 public:
  Run(const std::vector<Input>& inputs, const RunSettings& settings, unsigned workers)
      : inputs_(inputs), settings_(settings), after_(earlier_writers(inputs, settings)),
        writer_(inputs.size(), kNoTask), made_(workers) {}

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
  Outcome convert_one(size_t i, std::string& made, Consoles& con) {
    const Input& in = inputs_[i];
    if (!in.fault.empty()) {
      con.fault(in.name, in.fault);
      return {true, false};
    }
    Target t = target_of(in, settings_.output_dir);
    if (t.format && !settings_.output_dir.empty() && !is_filter(in.name, settings_.file))
      t.folder_errno = make_folders_for(t.output, made);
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
  std::vector<std::string> made_;  // for each worker, the output folder it made last
};

void count(Tally& tally, const Outcome& o) {
  ++tally.files;
  if (o.failed) ++tally.failed;
  else ++tally.converted;
  if (o.warned) ++tally.warned;
}

// What one file told, held until its turn.
struct Held {
  Sink out = Sink::memory();
  Sink err = Sink::memory();
  Outcome outcome;
};

}  // namespace

Tally convert_inputs(const std::vector<Input>& inputs, const RunSettings& settings, Consoles& con) {
  prepare_outputs();
  // No more threads than files.
  const auto workers = static_cast<unsigned>(std::min<size_t>(std::max(settings.jobs, 1u), inputs.size()));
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
  pool.window = size_t{workers} * 4;
  std::vector<Held> held(pool.window);
  pool.after = [&](size_t i) { return run.after(i); };
  pool.task = [&](size_t i, size_t slot, unsigned worker) {
    Held& h = held[slot];
    Consoles mine{&h.out, one_stream ? &h.out : &h.err};
    h.outcome = run.step(i, worker, mine);
  };
  pool.report = [&](size_t, size_t slot) {
    Held& h = held[slot];
    con.out->write(h.out.contents());
    con.out->flush();
    if (!one_stream) {
      con.err->write(h.err.contents());
      con.err->flush();
    }
    h.out.clear_contents();
    h.err.clear_contents();
    count(tally, h.outcome);
  };
  run_ordered(pool);
  return tally;
}

}  // namespace quorvex
