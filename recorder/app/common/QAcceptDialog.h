#pragma once

// A dialog that is never shown: the owner window of the recorder's hot keys.

#include <QDialog>

class QAcceptDialog : public QDialog
{
    Q_OBJECT
public:
    explicit QAcceptDialog(QWidget *parent = nullptr);
};
