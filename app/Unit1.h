#pragma once

#include "particles/ParticleTable.h"
#include "platform/Component.h"
#include "platform/Form.h"
#include "platform/Timer.h"

// The main window: black, borderless, covering the screen, with the particle fountain painted
// straight onto it by its timer.
class Tfrm : public platform::TForm {
public:
  explicit Tfrm(platform::TComponent* Owner);

  platform::TTimer* Timer1 = nullptr;

  void FormCreate(platform::TObject* Sender);
  void FormKeyDown(platform::TObject* Sender, runtime::WORD& Key, platform::TShiftState Shift);
  void Timer1Timer(platform::TObject* Sender);

protected:
  void Publish(platform::FormBindings& bindings) override;
};

extern Tfrm* frm;

// The animation's state, for the whole run.
extern particles::ParticleTable Table;
