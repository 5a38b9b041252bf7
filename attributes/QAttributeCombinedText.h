// The words of one text clip inside a combined clip, edited on the combined clip's page.
#pragma once

#include "attributes/QAttributeModuleWgt.h"
#include "attributes/QBaseMediaInfoController.h"

#include <QString>

class QMediaBlockChunk;
class QTextCombinedSetWgt;
class QTextEditCtrl;

// Works on its own text clip, not on the data changer's current clip (the combined clip).
class QCombinedTextController : public QBaseMediaInfoController
{
    Q_OBJECT
public:
    explicit QCombinedTextController(QObject *parent = nullptr) : QBaseMediaInfoController(parent) {}

    // Applies the text to the clip and takes it over when the clip is this controller's.
    virtual bool setCombinedTextData(QMediaBlockChunk *clip, const QString &text);
    virtual bool applyCombinedTextData(QMediaBlockChunk *clip, const QString &text);

    void setTextClip(QMediaBlockChunk *clip);
    QMediaBlockChunk *textClip() const { return m_clip; }
    QString currentText() const { return m_text; }
    QString defaultText() const { return m_defaultText; }

signals:
    void emitText(const QString &text);

public slots:
    void setText(const QString &text);
    void mediaDataSettingChanged() override;

private:
    QMediaBlockChunk *m_clip = nullptr; // an inner clip of the combined clip, owned by it
    QString m_text;
    QString m_defaultText;
};

class QAttributeCombinedText : public QAttributeModuleWgt
{
    Q_OBJECT
public:
    explicit QAttributeCombinedText(QWidget *parent = nullptr);

    QCombinedTextController *textController();
    QTextEditCtrl *textControl() const { return m_text; }
    void setOwner(QTextCombinedSetWgt *owner) { m_owner = owner; }
    QTextCombinedSetWgt *owner() const { return m_owner; }

public slots:
    void mediaAttributeRefresh() override;
    void textEditChange();
    void undoRefrshMediaToUi();
    void textEditStarted(const QString &text);
    void textEditFinished(const QString &text);
    void sourceChangeText(const QString &text);

protected:
    QBaseMediaInfoController *createController() override;

private:
    QTextEditCtrl *m_text = nullptr;
    QString m_startText;
    QTextCombinedSetWgt *m_owner = nullptr;
};
