/*
 * Keeps one mask per minute, camera and kind of recording, and answers what to show there. The Add
 * methods fill the cells through Store; GetKind and Fold then ask Counts which kinds apply, the
 * first to pick one kind for a cell, the second to reduce the table to one bit per camera and
 * minute. A fold is a snapshot, so it has to be repeated after cells or masks change.
 */
#include "ctrl/NSCMinuteData.h"

#include <cstring>

NSCMinuteData::NSCMinuteData() : m_pCells(new DWORD[static_cast<size_t>(MINUTES) * CAMERAS * KINDS])
{
    for (int& s : m_abSwitch)
        s = 1;
    // The array from new DWORD[] is uninitialised, so it has to be zeroed before anything reads
    // it.
    Clear();
    SetSelectMasks(1, 0xFFFFFFFF, 0xFFFFFFFF, 1, 0xFFFFFFFF, 0xFFFFFFFF);
}

NSCMinuteData::~NSCMinuteData() = default;

void NSCMinuteData::Clear()
{
    std::memset(m_pCells.get(), 0, sizeof(DWORD) * MINUTES * CAMERAS * KINDS);
    std::memset(m_adwUnion, 0, sizeof m_adwUnion);
    m_dwActiveCameras = 0;
}

// Fails only for a minute outside the table. nKind is not checked, so callers must pass a valid
// index.
BOOL NSCMinuteData::Store(int nKind, int nCamera, int nMinute, DWORD dwValue)
{
    if (nMinute < 0 || nMinute >= MINUTES)
        return FALSE;
    // Camera numbers wrap into the 32 columns, as the camera's bit does.
    const int nColumn = static_cast<unsigned>(nCamera) % CAMERAS;
    // A second value for a cell replaces the first, but the union keeps the bits of both until
    // Clear: storing 1 and then 2 leaves 2 in the cell and 3 in the union.
    Cell(nMinute, nColumn)[nKind] = dwValue;
    m_adwUnion[nKind] |= dwValue;
    return TRUE;
}

BOOL NSCMinuteData::AddNormal(int nCamera, int nMinute)
{
    return Store(KIND_NORMAL, nCamera, nMinute, 1u << (static_cast<unsigned>(nCamera) % CAMERAS));
}

BOOL NSCMinuteData::AddPrealarm(int nCamera, int nMinute)
{
    return Store(KIND_PREALARM, nCamera, nMinute, 1u << (static_cast<unsigned>(nCamera) % CAMERAS));
}

BOOL NSCMinuteData::AddSensor(int nCamera, int nMinute, DWORD dwMask)
{
    return Store(KIND_SENSOR, nCamera, nMinute, dwMask);
}

BOOL NSCMinuteData::AddMotion(int nCamera, int nMinute, DWORD dwMask)
{
    return Store(KIND_MOTION, nCamera, nMinute, dwMask);
}

// The parameters run 0, 2, 3, 1, 4, 5 and not in index order, as they do in the two getters. The
// two values of 1 in the constructor thus go to kinds 0 and 1.
void NSCMinuteData::SetSelectMasks(DWORD k0, DWORD k2, DWORD k3, DWORD k1, DWORD k4, DWORD k5)
{
    m_adwSelect[0] = k0;
    m_adwSelect[1] = k1;
    m_adwSelect[2] = k2;
    m_adwSelect[3] = k3;
    m_adwSelect[4] = k4;
    m_adwSelect[5] = k5;
}

void NSCMinuteData::GetSelectMasks(DWORD& k0, DWORD& k2, DWORD& k3, DWORD& k1, DWORD& k4,
                                   DWORD& k5) const
{
    k0 = m_adwSelect[0];
    k1 = m_adwSelect[1];
    k2 = m_adwSelect[2];
    k3 = m_adwSelect[3];
    k4 = m_adwSelect[4];
    k5 = m_adwSelect[5];
}

void NSCMinuteData::GetUnions(DWORD& k0, DWORD& k2, DWORD& k3, DWORD& k1, DWORD& k4,
                              DWORD& k5) const
{
    k0 = m_adwUnion[0];
    k1 = m_adwUnion[1];
    k2 = m_adwUnion[2];
    k3 = m_adwUnion[3];
    k4 = m_adwUnion[4];
    k5 = m_adwUnion[5];
}

int NSCMinuteData::GetKind(int nMinute, int nCamera) const
{
    if (nMinute < 0 || nMinute >= MINUTES)
        return -1;
    const DWORD* pCell = Cell(nMinute, static_cast<unsigned>(nCamera) % CAMERAS);
    // Sensor recordings are drawn over pre-alarm, pre-alarm over motion, motion over normal.
    static constexpr int kOrder[] = {KIND_SENSOR, KIND_PREALARM, KIND_MOTION, KIND_NORMAL};
    for (int nKind : kOrder)
        if (Counts(pCell, nKind))
            return nKind;
    return -1;
}

BOOL NSCMinuteData::Fold(CActiveMinutes* pMap)
{
    if (!pMap)
        return FALSE;
    pMap->Clear();
    // Cleared so that cameras from an earlier fold do not linger. With a null pMap the earlier
    // result stays.
    m_dwActiveCameras = 0;
    for (int m = 0; m < MINUTES; ++m)
    {
        DWORD dwBits = 0;
        for (int c = 0; c < CAMERAS; ++c)
        {
            const DWORD* pCell = Cell(m, c);
            for (int k = 0; k < KINDS; ++k)
            {
                if (Counts(pCell, k))
                {
                    dwBits |= 1u << c;
                    // One kind that counts is enough for the camera's bit.
                    break;
                }
            }
        }
        m_dwActiveCameras |= dwBits;
        pMap->SetActive(m, 1, dwBits);
    }
    return TRUE;
}
