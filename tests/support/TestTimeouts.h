// How far tests shorten the protocol's waits (SetProtocolTimeoutScale).
#pragma once

// A reply wait of 30 s becomes 6 s: a test against a dead peer still ends soon, while no reply
// of a loaded two-core machine under the thread sanitizer comes near it (a late reply is dropped
// and the test fails for nothing). A test that needs a wait to run out sets a shorter scale for
// itself, around that wait only.
constexpr double kTestProtocolTimeoutScale = 0.2;
// Around a wait the test needs to run out (no answer that counts is coming): 30 s become 300 ms.
constexpr double kTestExpiringTimeoutScale = 0.01;
