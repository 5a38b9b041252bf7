#pragma once

#include <QList>

class QMediaBlockChunk;

// A clip's motion settings: when motions are supported and which motion
// kinds the clip accepts.
class QTLMotionController
{
public:
    explicit QTLMotionController(QMediaBlockChunk *clip);

    void setSupportMode(int mode) { m_supportMode = mode; }
    int supportMode() const { return m_supportMode; }
    bool isSupported() const;

    QList<int> &allowedKinds() { return m_allowedKinds; }
    const QList<int> &allowedKinds() const { return m_allowedKinds; }
    QMediaBlockChunk *clip() const { return m_clip; }

private:
    QMediaBlockChunk *m_clip;
    int m_supportMode = 1;
    QList<int> m_allowedKinds;
};
