#pragma once
// The window's controls carry their window-data names as objectNames.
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

}  // namespace dp::app
