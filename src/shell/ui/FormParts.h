#pragma once
// Building blocks of the dialogs: a control placed at a rectangle (in design
// pixels, see TwRect) and carrying its name as objectName.
#include <QLabel>
#include <QRect>
#include <QString>
#include <QWidget>

namespace keyloom::ui {

template <typename Control>
Control* AddControl(QWidget* parent, const char* name, QRect geometry) {
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    return control;
}

// A label with a fixed Latin-1 text.
inline QLabel* AddLabel(QWidget* parent, const char* name, const char* text, QRect geometry) {
    auto* label = AddControl<QLabel>(parent, name, geometry);
    label->setText(QString::fromLatin1(text));
    return label;
}

}  // namespace keyloom::ui
