#pragma once

// The clean-up passes. Each works in place and moves a chunk's counters only by the
// difference its edits make, so counters that disagreed with the lines keep their
// disagreement. Each exists for one chunk, one file (every chunk in order) and the whole
// diff (every file in order). Their stage lives in cleaning/: the line comparison and the
// line edits that the passes share, and one file pair for each pass.

#include "diffreader/cleaning/chunk_headings.h"
#include "diffreader/cleaning/chunk_stripping.h"
#include "diffreader/cleaning/cleaning_workspace.h"
#include "diffreader/cleaning/context_trimming.h"
#include "diffreader/cleaning/file_endings.h"
#include "diffreader/cleaning/identical_lines.h"
#include "diffreader/cleaning/line_comparison.h"
#include "diffreader/cleaning/line_edits.h"
#include "diffreader/cleaning/line_realignment.h"
#include "diffreader/cleaning/pass_forms.h"
#include "diffreader/cleaning/shape_as_read.h"
#include "diffreader/diff_model.h"
#include "diffreader/text_prefetch.h"
