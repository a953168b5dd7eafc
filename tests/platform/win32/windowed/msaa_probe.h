// The probe's questions to a window's MSAA objects, as a screen reader asks them.
#pragma once

#include <string>
#include <vector>

// Answers one of the msaa commands (see msaa_probe.cpp); false when `words` is none of them.
bool AnswerAccessibility(const std::vector<std::string>& words);
