#pragma once

// Each build of the rules core (core/CMakeLists.txt) keeps its names in an inline namespace
// of its own, named by CORE_FLAVOUR, since the builds differ in their capacities and so in
// their types' layout. Code compiled for one build links against that build only; a program
// that holds two builds brings in both generators, whose common guard symbol then fails the
// link instead of one build silently answering for the other.
#ifndef CORE_FLAVOUR
#define CORE_FLAVOUR core_default
#endif
