#pragma once

#include <QString>

namespace vesk {

/// Fetches one address into a file. The file is written under a temporary
/// name and put in place only after a complete 2xx answer, so a failed or
/// refused download never leaves a broken picture behind.
class HttpDownload {
public:
    explicit HttpDownload(int timeoutMs = 15000) : m_timeoutMs(timeoutMs) {}
    virtual ~HttpDownload() = default;

    virtual bool get(const QString &url, const QString &targetFile);
    const QString &lastError() const { return m_lastError; }

protected:
    QString m_lastError;

private:
    int m_timeoutMs;
};

} // namespace vesk
