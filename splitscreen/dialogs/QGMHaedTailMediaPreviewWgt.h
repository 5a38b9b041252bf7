#pragma once

#include "library/views/QGMTMCommonDataPreviewWidget.h"

class QGMTMBaseNode;
class QGMTMTemplateManager;

// The advanced text editor's library column: the opening and closing title animations, to be dragged onto the
// mini timeline's blocks. Hidden while the library has none.
class QGMHaedTailMediaPreviewWgt : public QGMTMCommonDataPreviewWidget
{
    Q_OBJECT
public:
    explicit QGMHaedTailMediaPreviewWgt(QWidget *parent = nullptr);

    // The category node of the library's opening and closing animations; null when the library has none.
    static QGMTMBaseNode *animationNode(QGMTMTemplateManager *library);
    // Shows the node's items under the caption "Animation"; hides the column when there are none.
    void showAnimations(QGMTMBaseNode *node);
};
