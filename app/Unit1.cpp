#include "app/Unit1.h"

#include "app/FormCanvas.h"
#include "app/RuntimeRandom.h"
#include "particles/AnimationTick.h"
#include "platform/Canvas.h"
#include "platform/Random.h"
#include "platform/Screen.h"

using namespace platform;

Tfrm* frm = nullptr;
particles::ParticleTable Table;

Tfrm::Tfrm(TComponent* Owner) : TForm(Owner, "TFRM") {}

void Tfrm::Publish(FormBindings& bindings) {
  bindings.Component("Timer1", Timer1);
  bindings.Handler("FormCreate", this, &Tfrm::FormCreate);
  bindings.Handler("FormKeyDown", this, &Tfrm::FormKeyDown);
  bindings.Handler("Timer1Timer", this, &Tfrm::Timer1Timer);
}

void Tfrm::FormCreate(TObject*) {
  Randomize();
  SetWidth(Screen->Width());
  Table.ScreenWidth = Screen->Width();
  Table.ParticleCount = 0;
  Table.ScreenHeight = Screen->Height();
  SetHeight(Screen->Height());
  SetCursor(crNone);
  // Never changed afterwards: it gives every ellipse its one-pixel black outline.
  Canvas().Pen.Color = clBlack;
  particles::ParkAllSlots(Table);
}

void Tfrm::FormKeyDown(TObject*, WORD&, TShiftState) {}

void Tfrm::Timer1Timer(TObject*) {
  FormCanvas canvas(Canvas());
  RuntimeRandom random;
  particles::AnimationTick(Table, canvas, random);
}
