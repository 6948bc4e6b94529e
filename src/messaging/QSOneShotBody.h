#pragma once

#include <QByteArray>
#include <QIODevice>
#include <cstring>

// A request body that goes out once. The network stack silently posts a
// request again when its connection closes before any answer, and a send
// that has reached the gateway must never arrive twice. So once bytes have
// been written, a rewind leaves the body empty: a second attempt carries no
// document and fails, and the reply shows it as Spent. A rewind before that
// is harmless (the stack reads ahead and may start over). A QBuffer would not
// do: the stack reads a QBuffer's bytes directly.
class QSOneShotBody final : public QIODevice
{
public:
    explicit QSOneShotBody(const QByteArray &bytBody, QObject *objParent = nullptr)
        : QIODevice(objParent), m_bytBody(bytBody)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    // Bytes of the body have been written to the connection.
    void MarkSent() { m_blnSent = true; }
    // The stack started the body over after it had gone out.
    bool Spent() const { return m_blnSpent; }

    qint64 size() const override { return m_bytBody.size(); }
    bool seek(qint64 lngPos) override
    {
        if (m_blnSent && lngPos < pos())
            m_blnSpent = true;
        return QIODevice::seek(lngPos);
    }

protected:
    qint64 readData(char *pData, qint64 lngMax) override
    {
        if (m_blnSpent)
            return -1;
        const qint64 lngCount = qMin(lngMax, m_bytBody.size() - pos());
        if (lngCount <= 0)
            return lngCount < 0 ? -1 : 0;
        std::memcpy(pData, m_bytBody.constData() + pos(), size_t(lngCount));
        return lngCount;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytBody;
    bool m_blnSent = false;
    bool m_blnSpent = false;
};
