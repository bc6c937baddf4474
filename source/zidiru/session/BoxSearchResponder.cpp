#include "session/BoxSearchResponder.h"

#include "session/ProtocolTrace.h"
#include "protocol/SiteCommands.h"
#include "session/SiteLink.h"

#include <cstring>

void CBoxSearchResponder::OnBoxHeaderRequest(const BYTE* pBody, int nLength)
{
    tagIDENTIFY id{};
    if (!pBody || nLength < int(sizeof id))
    {
        TraceProtocolError("box-header request of %d bytes refused: the box identifier is 4 bytes",
                           nLength);
        Refuse();
        return;
    }
    memcpy(&id, pBody, sizeof id);
    CSIhBoxFileIndex header;
    const int nResult = m_source.GetBoxHeader(id, header);
    if (nResult != 0)
    {
        TraceProtocolError("box-header request for box %u refused: error %d", id.dwBoxID, nResult);
        Refuse();
        return;
    }
    // A peer of this side takes the station for a site older than "4.030" (no login is
    // answered here), so it reads the header in the older form and size.
    tagBOX_FILE_INDEXHDR old;
    header.ConvertToOld(old);
    if (m_pLink)
        m_pLink->Send(SITE_CMD_INDEX_306, nullptr, 0, &old, sizeof old);
}

void CBoxSearchResponder::OnUnservedRequest(int nCommand)
{
    TraceProtocolError("index request %d refused: not served by this station", nCommand);
    Refuse();
}

void CBoxSearchResponder::Refuse()
{
    if (m_pLink)
        m_pLink->Send(SITE_CMD_INDEX_ABORT, nullptr, 0, nullptr, 0);
}
