#pragma once

#include <QApplication>
#include <QDialog>
#include <QWidget>

// The message box that is open, if one is: the program's one shown dialog. It is modal to the
// window manager and holds the form's input, but Qt does not list it as its modal widget.
inline QDialog* OpenBox() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QDialog*>(widget); box != nullptr && box->isVisible()) {
      return box;
    }
  }
  return nullptr;
}
