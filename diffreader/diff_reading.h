#pragma once

// The reader: parses standard input, in whichever form it comes, into the model. Its stage
// lives in reading/: the shared pieces (parse_error.h, progress_lines.h, section_sink.h,
// hunk_reading.h), one reader for each
// form of section, and the scan for sections (section_scan.h).

#include "diffreader/diff_model.h"
#include "diffreader/reading/git_form.h"
#include "diffreader/reading/hunk_reading.h"
#include "diffreader/reading/index_form.h"
#include "diffreader/reading/parse_error.h"
#include "diffreader/reading/progress_lines.h"
#include "diffreader/reading/section_scan.h"
#include "diffreader/reading/section_sink.h"
