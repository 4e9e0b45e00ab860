#include "app/ProgressMessages.h"

#include "particles/ParticleTable.h"
#include "runtime/IntToStr.h"
#include "runtime/TextCodec.h"
#include "runtime/Trunc.h"

using runtime::AnsiString;

namespace {

// Written here as they read; the program holds them in Windows-1251, converted once, the first
// time a box shows them. Each ends in a carriage return and a word that the percentage follows.
const AnsiString& CreditText() {
  static const AnsiString text = runtime::Utf8ToAnsi("Крондин Л.  2004г.  ДРМ-47"
                                                     "\r"
                                                     "выполнено ");
  return text;
}

const AnsiString& DedicationText() {
  static const AnsiString text = runtime::Utf8ToAnsi("Для Ирмены Горваловны Тешуловой"
                                                     "\r"
                                                     "ВЫПОЛНЕНО ");
  return text;
}

constexpr double kSlotsPerPercent = particles::kMaxParticles / 100.0;

} // namespace

int ProgressPercent(int particleCount) { return runtime::Trunc(particleCount / kSlotsPerPercent); }

AnsiString CreditMessage(int particleCount) {
  return CreditText() + runtime::IntToStr(ProgressPercent(particleCount)) + "%";
}

AnsiString DedicationMessage(int particleCount) {
  return DedicationText() + runtime::IntToStr(ProgressPercent(particleCount)) + "% !!!";
}
