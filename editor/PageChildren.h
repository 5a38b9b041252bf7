#pragma once

#include <QLatin1String>
#include <QWidget>

namespace editorpages {

// A child control of a settings page, named for the page's style sheet.
template <class T>
T *makeChild(QWidget *parent, const char *name)
{
    auto *child = new T(parent);
    child->setObjectName(QLatin1String(name));
    return child;
}

} // namespace editorpages
