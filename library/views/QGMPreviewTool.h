#pragma once

#include "library/views/QGMTMPreviewTool.h"

// The library's page tool bar: the common tool bar in the library's fonts, menu marks and arrow, with the widths
// of its display mode.
class QGMPreviewTool : public QGMTMPreviewTool
{
    Q_OBJECT
public:
    explicit QGMPreviewTool(QWidget *parent = nullptr);

    // Mode 1: a 110 px type button and a 120 px search box.
    void setMode(int mode);
    int mode() const { return m_mode; }

    void updateDrawLayout() override;

public slots:
    QGMMenu *buildTypeMenu(QGMTMTagList &types) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_mode = 1;
};
