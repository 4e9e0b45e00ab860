object frm: Tfrm
  Left = 0
  Top = 0
  BorderStyle = bsNone
  Caption = 'frm'
  Color = clBlack
  WindowState = wsMaximized
  OnCreate = FormCreate
  OnKeyDown = FormKeyDown
  object Timer1: TTimer
    Interval = 20
    OnTimer = Timer1Timer
  end
end
