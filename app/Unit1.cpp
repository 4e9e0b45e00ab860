#include "app/Unit1.h"

#include "app/FormCanvas.h"
#include "app/ProgressMessages.h"
#include "app/RuntimeRandom.h"
#include "particles/AnimationTick.h"
#include "platform/Canvas.h"
#include "platform/MessageBox.h"
#include "runtime/Random.h"
#include "platform/Screen.h"
#include "platform/VirtualKeys.h"

using namespace platform;
using namespace raster;
using namespace runtime;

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

// Three independent tests, so each key is judged on its own; modifiers make no difference.
// The percentage is taken now: it stays as it was while the box is open, though the animation
// goes on behind it.
void Tfrm::FormKeyDown(TObject*, WORD& Key, TShiftState) {
  if (Key == VK_ESCAPE) {
    Close();
  }
  if (Key == VK_RETURN) {
    ShowMessage(CreditMessage(Table.ParticleCount));
  }
  if (Key == VK_LEFT) {
    ShowMessage(DedicationMessage(Table.ParticleCount));
  }
}

// Draws straight onto the form's canvas. What it drew leaves for the screen in one push once
// this turn of the message loop is over: the road that platform/qt/FormWindow.cpp reads out,
// from the request to the presenter.
void Tfrm::Timer1Timer(TObject*) {
  FormCanvas canvas(Canvas());
  RuntimeRandom random;
  particles::AnimationTick(Table, canvas, random);
}
