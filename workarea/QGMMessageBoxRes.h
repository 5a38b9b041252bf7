#pragma once

// The question whether the project takes the format of its first video: a message box whose two buttons
// carry the two formats, each with a caption above it, and an "Always Ask" box on the left of the row.

#include "widgets/QGMMessageBox.h"

class QGMCheckBox;
class QLabel;

class QGMMessageBoxRes : public QGMMessageBox
{
    Q_OBJECT
public:
    explicit QGMMessageBoxRes(QWidget *parent = nullptr);

    QLabel *matchLabel() const { return m_matchLabel; }
    QLabel *keepLabel() const { return m_keepLabel; }
    QGMCheckBox *alwaysAskBox() const { return m_alwaysAsk; }

    // Buttons along the bottom right as in every box, the check box at the left of their row and each
    // caption above its button.
    void updateDrawLayout() override;

private:
    QLabel *m_matchLabel = nullptr;
    QLabel *m_keepLabel = nullptr;
    QGMCheckBox *m_alwaysAsk = nullptr;
};
