#pragma once
// The window's controls carry their window-data names as objectNames.
#include <QPushButton>
#include <QRect>
#include <QWidget>

#include "app/QtText.h"

namespace dp::app {

// Gives the control its name and its place at the window's smallest size;
// the name also serves screen readers as the control's description.
template <class W>
W* Named(W* widget, const char* name, const QRect& place) {
    widget->setObjectName(U(name));
    widget->setAccessibleDescription(U(name));
    widget->setGeometry(place);
    return widget;
}

// A button laid out by its page: named for the window's data, read by its
// caption.
inline QPushButton* Button(const char* caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(U(caption), parent);
    button->setObjectName(U(name));
    button->setAccessibleName(U(caption));
    return button;
}

}  // namespace dp::app
