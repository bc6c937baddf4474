// Answers a peer's box-header requests from this station's own recorded data, on the link the
// requests came in on.
#pragma once

#include "qdb/RCSiteRemoteSearch2.h"
#include "win/Win32.h"

class CSiteLink;

class CBoxSearchResponder
{
public:
    CBoxSearchResponder() = default;
    CBoxSearchResponder(const CBoxSearchResponder&) = delete;
    CBoxSearchResponder& operator=(const CBoxSearchResponder&) = delete;
    virtual ~CBoxSearchResponder() = default;

    void SetLink(CSiteLink* pLink) { m_pLink = pLink; }
    // The folder of the recorded data the answers come from; FALSE when it is not there (every
    // request is then refused).
    BOOL Open(LPCSTR pszFolder) { return m_source.Create(pszFolder) == 0; }

    // 305: the box identifier (4 bytes). Answered with 306 and the header in the older 1080-byte
    // form, or 304 when the request is short or the box is not there.
    void OnBoxHeaderRequest(const BYTE* pBody, int nLength);
    // 307, 309, 311: this station serves no index lists or frame searches; 304 ends the peer's
    // wait at once instead of after its time-out.
    void OnUnservedRequest(int nCommand);

private:
    void Refuse();

    CRCSiteRemoteSearch2 m_source;
    CSiteLink* m_pLink = nullptr;
};
