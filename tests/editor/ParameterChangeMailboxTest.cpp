/*
 * Posts values to numbered slots and drains them through a callback, first in one thread and then
 * with a producer running beside the consumer. A slot keeps only its newest value, and draining
 * empties it.
 */
#include "editor/ParameterChangeMailbox.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

using testing::ElementsAre;
using Delivery = std::pair<int32_t, float>;

namespace
{
std::vector<Delivery> drained(ParameterChangeMailbox& mailbox)
{
    std::vector<Delivery> deliveries;
    mailbox.drain([&](int32_t index, float value) { deliveries.emplace_back(index, value); });
    return deliveries;
}
} // namespace

TEST(ParameterChangeMailbox, DeliversTheLatestValueOncePerSlot)
{
    ParameterChangeMailbox mailbox(4);
    mailbox.post(3, 0.1f);
    mailbox.post(1, 0.2f);
    mailbox.post(1, 0.7f);
    mailbox.post(4, 0.9f);  // outside
    mailbox.post(-1, 0.9f); // outside
    // Slot 1 comes before slot 3 although it was posted later, and its 0.2 was overwritten by 0.7.
    EXPECT_THAT(drained(mailbox), ElementsAre(Delivery{1, 0.7f}, Delivery{3, 0.1f}));
    EXPECT_TRUE(drained(mailbox).empty());

    mailbox.post(0, 0.5f);
    mailbox.clear();
    EXPECT_TRUE(drained(mailbox).empty());
}

TEST(ParameterChangeMailbox, ConsumerEndsWithTheProducersLastValue)
{
    ParameterChangeMailbox mailbox(1);
    constexpr int kPosts = 20000;
    std::thread producer(
        [&]
        {
            // Counting up from 1 makes the order checkable, and a float holds whole numbers up to
            // 20000 exactly.
            for (int i = 1; i <= kPosts; ++i)
                mailbox.post(0, static_cast<float>(i));
        });
    float last = 0.0f;
    bool ordered = true;
    auto consume = [&]
    {
        mailbox.drain(
            [&](int32_t, float value)
            {
                ordered = ordered && value >= last;
                last = value;
            });
    };
    // Values in between may be skipped; the loop ends only when 20000 itself arrives, so a lost
    // last post would keep it running.
    while (last < kPosts)
    {
        consume();
        std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(last, static_cast<float>(kPosts));
}
