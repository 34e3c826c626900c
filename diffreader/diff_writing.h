#pragma once

// The writer: the model written as a unified diff, all at once (diff_writer.h) or section by
// section as each is cleaned (rendered_diff.h, which the section pipeline uses). Its stage
// lives in writing/.

#include "diffreader/diff_model.h"
#include "diffreader/writing/diff_writer.h"
#include "diffreader/writing/rendered_diff.h"
#include "diffreader/writing/section_layout.h"
