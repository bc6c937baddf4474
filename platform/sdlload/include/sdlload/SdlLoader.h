// SDL2 is opened when first used (the first sound, the first game-pad read) instead of at
// start: with the sound and display libraries it pulls in it would slow every start of the
// program, and every symbol lookup of the libraries after it. Users call SDL through the table.
#pragma once

#include <SDL.h>

// The functions of SDL2 in use, by name.
#define NORVALE_SDL_FUNCTIONS(X)                                                                   \
    X(SDL_InitSubSystem)                                                                           \
    X(SDL_QuitSubSystem)                                                                           \
    X(SDL_SetHint)                                                                                 \
    X(SDL_GetError)                                                                                \
    X(SDL_RWFromFile)                                                                              \
    X(SDL_LoadWAV_RW)                                                                              \
    X(SDL_FreeWAV)                                                                                 \
    X(SDL_OpenAudioDevice)                                                                         \
    X(SDL_CloseAudioDevice)                                                                        \
    X(SDL_QueueAudio)                                                                              \
    X(SDL_GetQueuedAudioSize)                                                                      \
    X(SDL_ClearQueuedAudio)                                                                        \
    X(SDL_PauseAudioDevice)                                                                        \
    X(SDL_NumJoysticks)                                                                            \
    X(SDL_IsGameController)                                                                        \
    X(SDL_JoystickGetDeviceInstanceID)                                                             \
    X(SDL_JoystickInstanceID)                                                                      \
    X(SDL_GameControllerOpen)                                                                      \
    X(SDL_GameControllerClose)                                                                     \
    X(SDL_GameControllerGetAttached)                                                               \
    X(SDL_GameControllerGetJoystick)                                                               \
    X(SDL_GameControllerUpdate)                                                                    \
    X(SDL_GameControllerGetButton)                                                                 \
    X(SDL_GameControllerGetAxis)

// Each member is the SDL function of the same name.
struct SdlApi
{
#define NORVALE_SDL_SLOT(name) decltype(&::name) name = nullptr;
    NORVALE_SDL_FUNCTIONS(NORVALE_SDL_SLOT)
#undef NORVALE_SDL_SLOT
};

// The table, loaded once by the library's name; null when SDL2 or one of its functions is
// missing, then *ppszError (when given) says which. Any thread; the first caller loads.
const SdlApi* LoadSdl(const char** ppszError = nullptr);
