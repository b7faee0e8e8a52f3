#pragma once
// The command line as the player reads it.
#include <string>
#include <vector>

/// The path to open: the arguments after the program's name (what the toolkit
/// left of them), joined with single spaces and otherwise unchanged, quotation
/// marks included. "" when there are none.
std::string CommandLinePath(int argc, const char* const* argv);
/// The songs given: the joined path when it names something (a name with
/// spaces given unquoted) or there is one argument, else each argument.
std::vector<std::string> CommandLineSongs(int argc, const char* const* argv);
