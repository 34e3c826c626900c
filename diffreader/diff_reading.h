#pragma once

// The reader: parses standard input, in whichever form it comes, into the model. Its stage
// lives in reading/: the shared pieces (read_support.h, hunk_reading.h), one reader for each
// form, and the choice of form (form_choice.h).

#include "diffreader/diff_model.h"
#include "diffreader/reading/form_choice.h"
#include "diffreader/reading/git_form.h"
#include "diffreader/reading/hunk_reading.h"
#include "diffreader/reading/index_form.h"
#include "diffreader/reading/read_support.h"
