/*
 * Checks how the controller shares cameras among registered clients. A client brings an array of
 * event handles and a camera mask; the controller merges the masks, is paused while no client is
 * registered, and signals a client's event for a camera in its mask. Pictures go into per-camera
 * buffers and are taken from there as blocks the caller frees. The last test runs the controller's
 * own thread, so the wake comes from stored pictures instead of a direct call.
 */
#include "session/NowScreenController.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct Events
{
    HANDLE h[CNowScreenController::CLIENT_EVENTS];
    Events()
    {
        for (HANDLE& e : h)
            e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    }
    ~Events()
    {
        for (HANDLE e : h)
            CloseHandle(e);
    }
    // The events are auto-reset, so a true answer also clears the signal: a second call without a
    // new wake gives false.
    bool Set(int i) { return WaitForSingleObject(h[i], 0) == WAIT_OBJECT_0; }
};
} // namespace

TEST(NowScreenController, ClientsCombineMasksAndWakeOnlyTheirCameras)
{
    CNowScreenController controller;
    Events a, b;
    EXPECT_TRUE(controller.IsPaused());
    ASSERT_EQ(0, controller.AddClient(a.h, 0x03));
    EXPECT_FALSE(controller.IsPaused());
    ASSERT_EQ(0, controller.AddClient(b.h, 0x06));
    // Camera 1 is in both masks: 0x03 | 0x06 = 0x07. Cameras 0 and 2 have one client each, which
    // the wakes below rely on.
    EXPECT_EQ(0x07u, controller.GetCombinedMask());

    controller.WakeClients(0);
    EXPECT_TRUE(a.Set(0));
    EXPECT_FALSE(b.Set(0));
    controller.WakeClients(2);
    EXPECT_FALSE(a.Set(2));
    EXPECT_TRUE(b.Set(2));
    controller.WakeClients(31); // beyond the client events: nothing
    controller.WakeClients(-1);

    // A client is removed by its first event handle. Camera 1 stays in the mask because b still
    // wants it.
    controller.RemoveClient(a.h[0]);
    EXPECT_EQ(0x06u, controller.GetCombinedMask());
    EXPECT_FALSE(controller.IsPaused());
    controller.RemoveClient(a.h[0]); // not registered
    controller.RemoveClient(b.h[0]);
    EXPECT_EQ(0u, controller.GetCombinedMask());
    EXPECT_TRUE(controller.IsPaused());

    // The client table is bounded.
    std::vector<std::unique_ptr<Events>> many;
    for (int i = 0; i < CNowScreenController::MAX_CLIENTS; ++i)
    {
        many.push_back(std::make_unique<Events>());
        ASSERT_EQ(0, controller.AddClient(many.back()->h, 1));
    }
    Events extra;
    EXPECT_EQ(-1, controller.AddClient(extra.h, 1));
}

TEST(NowScreenController, TakePictureGivesLatestOrExtraBlock)
{
    CNowScreenController controller;
    BYTE* p = nullptr;
    int len = 0;
    BOOL same = FALSE;
    DWORD value = 0;
    EXPECT_EQ(-1, controller.TakePicture(3, &p, &len, &same, &value)); // nothing stored
    EXPECT_EQ(-1, controller.TakePicture(32, &p, &len, &same, &value));

    auto& buffer = controller.GetCameraBuffer(3);
    const BYTE picture[] = {1, 2, 3, 4, 5};
    const BYTE extra[] = {9, 9};
    buffer.Store(0, picture, sizeof picture, 77);
    buffer.Store(1, extra, sizeof extra, 0);
    EXPECT_EQ(2, buffer.GetFillCount());
    EXPECT_EQ(5, buffer.GetSlotSize(0));

    // Preset to something other than 77, so the check below proves the call wrote it.
    value = 1;
    ASSERT_EQ(0, controller.TakePicture(3, &p, &len, &same, &value));
    EXPECT_FALSE(same);
    EXPECT_EQ(77u, value);
    ASSERT_EQ(5, len);
    EXPECT_EQ(0, memcmp(p, picture, 5));
    delete[] p;
    EXPECT_EQ(0, buffer.GetFillCount());

    // Nothing was stored since the last take, so the block from slot 1 comes instead, with same
    // set.
    ASSERT_EQ(0, controller.TakePicture(3, &p, &len, &same, &value));
    EXPECT_TRUE(same);
    ASSERT_EQ(2, len);
    EXPECT_EQ(0, memcmp(p, extra, 2));
    delete[] p;
}

// The run wakes a camera's clients once the camera has been filled often enough.
TEST(NowScreenController, RunWakesClientsOfAFilledCamera)
{
    CNowScreenController controller;
    Events a;
    ASSERT_TRUE(controller.CreateQThread(nullptr, 0));
    ASSERT_EQ(0, controller.AddClient(a.h, 0x02));
    const BYTE picture[] = {1};
    // Mask 0x02 is camera 1, hence buffer 1 here and event 1 below.
    for (int i = 0; i < CNowScreenController::WAKE_FILLS; ++i)
        controller.GetCameraBuffer(1).Store(0, picture, 1, i);
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(a.h[1], 20000));
    controller.Stop();
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(controller.GetEndEvent(), 20000));
}
