/*
 * Wraps one CMTConfig and reports a null path as failure.
 */
#include "mt/MTManager.h"

int CMTManager::Create(LPCSTR lpszPath, HWND)
{
    return lpszPath && m_config.Load(lpszPath) ? 1 : 0;
}

void CMTManager::LoadDefaultConfig()
{
    m_config.SetDefault();
}
