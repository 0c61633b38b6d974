// The run over every input: each converted (on one thread or several), its
// report written in argument order, outputs that a later input replaced told
// of, and the tally for the summary.
#pragma once

#include <string>
#include <vector>

#include "driver/consoles.h"
#include "driver/convert_file.h"
#include "driver/options.h"
#include "driver/walk.h"

namespace quorvex {

struct Tally {
  int files = 0;
  int converted = 0;
  int failed = 0;
  int warned = 0;
};

struct RunSettings {
  Settings file;
  std::string output_dir;  // empty: beside the inputs
  unsigned jobs = 1;       // at least 1
  bool tell_replaced = false;
};

Tally convert_inputs(const std::vector<Input>& inputs, const RunSettings& settings, Consoles& con);

}  // namespace quorvex
