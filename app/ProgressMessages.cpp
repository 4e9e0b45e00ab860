#include "app/ProgressMessages.h"

#include "particles/ParticleTable.h"
#include "runtime/IntToStr.h"
#include "runtime/Trunc.h"

using runtime::AnsiString;

namespace {

// Windows-1251 bytes. Each text ends in a carriage return and a word that the percentage follows.
// "Крондин Л.  2004г.  ДРМ-47" CR "выполнено "
const AnsiString CreditText = "\xCA\xF0\xEE\xED\xE4\xE8\xED \xCB.  2004\xE3.  \xC4\xD0\xCC-47"
                              "\r"
                              "\xE2\xFB\xEF\xEE\xEB\xED\xE5\xED\xEE ";
// "Для Ирмены Горваловны Тешуловой" CR "ВЫПОЛНЕНО "
const AnsiString DedicationText = "\xC4\xEB\xFF \xC8\xF0\xEC\xE5\xED\xFB \xC3\xEE\xF0\xE2\xE0\xEB\xEE\xE2\xED\xFB "
                                  "\xD2\xE5\xF8\xF3\xEB\xEE\xE2\xEE\xE9"
                                  "\r"
                                  "\xC2\xDB\xCF\xCE\xCB\xCD\xC5\xCD\xCE ";

constexpr double kSlotsPerPercent = particles::kMaxParticles / 100.0;

} // namespace

int ProgressPercent(int particleCount) { return runtime::Trunc(particleCount / kSlotsPerPercent); }

AnsiString CreditMessage(int particleCount) {
  return CreditText + runtime::IntToStr(ProgressPercent(particleCount)) + "%";
}

AnsiString DedicationMessage(int particleCount) {
  return DedicationText + runtime::IntToStr(ProgressPercent(particleCount)) + "% !!!";
}
