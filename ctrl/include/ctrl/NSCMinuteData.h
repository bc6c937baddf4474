// NSCMinuteData: what each of 32 cameras recorded in each minute of the search panel's day, by
// record kind, folded into the day's map of active minutes by the operator's selections.
// Minute 0 is the site's local midnight that starts the day; 1500 slots cover a 25-hour day.
#pragma once

#include "tools/ActiveMinutes.h"
#include "win/WinTypes.h"

#include <memory>

class NSCMinuteData
{
public:
    static constexpr int MINUTES = CActiveMinutes::MINUTE_SLOTS;
    static constexpr int CAMERAS = 32;
    static constexpr int KINDS = 6;
    enum
    {
        KIND_NORMAL = 0,
        KIND_PREALARM = 1,
        KIND_SENSOR = 2,
        KIND_MOTION = 3
    };

    NSCMinuteData();
    NSCMinuteData(const NSCMinuteData&) = delete;
    NSCMinuteData& operator=(const NSCMinuteData&) = delete;
    virtual ~NSCMinuteData();

    void Clear();
    BOOL AddNormal(int nCamera, int nMinute);
    BOOL AddPrealarm(int nCamera, int nMinute);
    BOOL AddSensor(int nCamera, int nMinute, DWORD dwMask);
    BOOL AddMotion(int nCamera, int nMinute, DWORD dwMask);

    // Argument order: kinds 0, 2, 3, 1, 4, 5.
    void SetSelectMasks(DWORD k0, DWORD k2, DWORD k3, DWORD k1, DWORD k4, DWORD k5);
    void GetSelectMasks(DWORD& k0, DWORD& k2, DWORD& k3, DWORD& k1, DWORD& k4, DWORD& k5) const;
    void GetUnions(DWORD& k0, DWORD& k2, DWORD& k3, DWORD& k1, DWORD& k4, DWORD& k5) const;

    void SetNormalSwitch(BOOL bOn) { m_abSwitch[KIND_NORMAL] = bOn ? 1 : 0; }
    void SetPrealarmSwitch(BOOL bOn) { m_abSwitch[KIND_PREALARM] = bOn ? 1 : 0; }

    // The kind to draw for a minute and camera; -1 for none.
    int GetKind(int nMinute, int nCamera) const;
    BOOL Fold(CActiveMinutes* pMap);
    DWORD GetActiveCameras() const { return m_dwActiveCameras; }

private:
    BOOL Store(int nKind, int nCamera, int nMinute, DWORD dwValue);
    DWORD* Cell(int nMinute, int nCamera) const
    {
        return &m_pCells[(static_cast<size_t>(nMinute) * CAMERAS + nCamera) * KINDS];
    }
    BOOL Counts(const DWORD* pCell, int nKind) const
    {
        return m_abSwitch[nKind] && (pCell[nKind] & m_adwSelect[nKind]) != 0;
    }

    std::unique_ptr<DWORD[]> m_pCells; // minute x camera x kind, allocated once
    DWORD m_adwSelect[KINDS];
    int m_abSwitch[KINDS];
    DWORD m_adwUnion[KINDS];
    DWORD m_dwActiveCameras = 0;
};
