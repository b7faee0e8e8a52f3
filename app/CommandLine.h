#pragma once
// The command line as the player reads it.
#include <string>

/// The path to open: the arguments after the program's name (what the toolkit
/// left of them), joined with single spaces and otherwise unchanged, quotation
/// marks included. "" when there are none.
std::string CommandLinePath(int argc, const char* const* argv);
