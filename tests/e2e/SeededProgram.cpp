// The program as main.cpp starts it, except that the generator is seeded with the number it is
// given once the form's OnCreate has seeded it from the clock: the same seed gives the same
// spray, tick for tick, so an end-to-end run that failed can be run again as it was. Test code
// only; the program itself takes no seed.
//
//   trevan_seeded SEED

#include "app/ProgramName.h"
#include "app/Title.h"
#include "app/Unit1.h"
#include "platform/Application.h"
#include "runtime/Random.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

int main(int argc, char** argv) {
  char* end = nullptr;
  const unsigned long long seed = argc == 2 ? std::strtoull(argv[1], &end, 10) : 0;
  if (argc != 2 || end == argv[1] || *end != '\0') {
    std::fprintf(stderr, "usage: trevan_seeded SEED\n");
    return 2;
  }
  platform::TApplication application(kProgramName);
  platform::Application->Initialize();
  platform::Application->SetTitle(kTitle);
  try {
    platform::Application->CreateForm(frm);
    runtime::RandSeed(seed);
    platform::Application->Run();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", kProgramName, error.what());
    return 1;
  }
  return 0;
}
