#include "core/CBodyList.h"

#include "support/StateReads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

CCelestialBody Body(int id, double x = 0.0) {
    CCelestialBody body;
    body.SetId(id);
    body.SetPosition(x, 0, 0);
    return body;
}

class CBodyListFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (int id : {5, 2, 7}) {
            ASSERT_EQ(list.Insert(Body(id, id * 10.0)), 0);
        }
    }
    CBodyList list;
};

} // namespace

TEST(CBodyList, EmptyListFindsNothing) {
    CBodyList list;
    CCelestialBody out = Body(99);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetAt(0, out), -1);
    EXPECT_EQ(out.GetId(), 99);
    EXPECT_EQ(list.FindById(0), nullptr);
    EXPECT_EQ(list.GetPtrAt(0), nullptr);
    EXPECT_EQ(list.ContainsId(0), 0);
    EXPECT_EQ(list.RemoveById(0), -1);
    EXPECT_EQ(list.GetTime(), 0.0);
}

TEST_F(CBodyListFixture, LooksUpByIndexAndById) {
    CCelestialBody out;
    ASSERT_EQ(list.GetAt(1, out), 0);
    EXPECT_EQ(out.GetId(), 2);
    ASSERT_NE(list.FindById(7), nullptr);
    EXPECT_EQ(list.FindById(7), list.GetPtrAt(2));
    EXPECT_EQ(list.FindById(3), nullptr);
    EXPECT_EQ(list.ContainsId(5), 1);
    EXPECT_EQ(list.ContainsId(6), 0);
    EXPECT_EQ(list.GetById(2, out), 0);
    EXPECT_EQ(out.GetPosition().x, 20.0);
    EXPECT_EQ(list.GetById(4, out), -1);
    EXPECT_EQ(list.GetAt(-1, out), -1);
    EXPECT_EQ(list.GetAt(3, out), -1);
    EXPECT_EQ(list.IndexOfId(7), 2);
    EXPECT_EQ(list.IndexOfId(3), -1);
}

TEST_F(CBodyListFixture, RemovingShiftsTheIndexesBehind) {
    EXPECT_EQ(list.RemoveById(2), 0);
    EXPECT_EQ(Ids(list), (std::vector<int>{5, 7}));
    EXPECT_EQ(list.RemoveById(2), -1);
    ASSERT_NE(list.FindById(7), nullptr);
    EXPECT_EQ(list.FindById(7)->GetPosition().x, 70.0);
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.FindById(5), nullptr);
}

TEST_F(CBodyListFixture, UpdateChangesOnlyTheMatchingBodyInPlace) {
    list.Update(Body(2, 123.0));
    EXPECT_EQ(Ids(list), (std::vector<int>{5, 2, 7}));
    EXPECT_EQ(list.GetPtrAt(1)->GetPosition().x, 123.0);
    EXPECT_EQ(list.GetPtrAt(0)->GetPosition().x, 50.0);
    EXPECT_EQ(list.GetPtrAt(2)->GetPosition().x, 70.0);

    list.Update(Body(9, 1.0));
    EXPECT_EQ(Ids(list), (std::vector<int>{5, 2, 7}));
}

TEST_F(CBodyListFixture, CopyFromGivesAnIndependentCopyWithTheTime) {
    list.SetTime(86400.0);
    CBodyList target;
    ASSERT_EQ(0, target.Insert(Body(40)));
    target.CopyFrom(list);
    EXPECT_EQ(Ids(target), (std::vector<int>{5, 2, 7}));
    EXPECT_EQ(target.GetTime(), 86400.0);
    target.GetPtrAt(0)->SetPosition(1, 1, 1);
    EXPECT_EQ(list.GetPtrAt(0)->GetPosition().x, 50.0);
    ASSERT_NE(target.FindById(7), nullptr);
    EXPECT_EQ(target.FindById(40), nullptr);
    target.CopyFrom(target);
    EXPECT_EQ(target.GetCount(), 3);
}

TEST(CBodyList, InsertedBodyIsACopy) {
    CBodyList list;
    CCelestialBody body = Body(1, 5.0);
    ASSERT_EQ(0, list.Insert(body));
    body.SetPosition(6, 0, 0);
    EXPECT_EQ(list.GetPtrAt(0)->GetPosition().x, 5.0);
}

TEST(CBodyList, DuplicateAndUnusualIdsFindTheFirstFromTheHead) {
    CBodyList list;
    ASSERT_EQ(0, list.Insert(Body(-1, 1.0)));
    ASSERT_EQ(0, list.Insert(Body(3, 2.0)));
    ASSERT_EQ(0, list.Insert(Body(3, 3.0)));
    ASSERT_EQ(0, list.Insert(Body(1 << 20, 4.0)));
    ASSERT_EQ(0, list.Insert(Body(-1, 5.0)));
    EXPECT_EQ(list.FindById(3)->GetPosition().x, 2.0);
    EXPECT_EQ(list.FindById(-1)->GetPosition().x, 1.0);
    EXPECT_EQ(list.FindById(1 << 20)->GetPosition().x, 4.0);
    EXPECT_EQ(list.RemoveById(3), 0);
    EXPECT_EQ(list.FindById(3)->GetPosition().x, 3.0);
    EXPECT_EQ(list.RemoveById(-1), 0);
    EXPECT_EQ(list.FindById(-1)->GetPosition().x, 5.0);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.IndexOfId(-1), 2);
    EXPECT_EQ(list.IndexOfId(1 << 20), 1);
}

// A list shaped like another finds the other's ids where the caller puts their bodies, whatever
// it held before: longer, shorter or other ids.
TEST_F(CBodyListFixture, ShapedListTakesTheLayoutOfItsSource) {
    list.SetTime(12.5);
    for (int before : {0, 2, 6}) {
        SCOPED_TRACE(before);
        CBodyList shaped;
        for (int k = 0; k < before; ++k) {
            ASSERT_EQ(0, shaped.Insert(Body(100 + k)));
        }
        CCelestialBody* bodies = shaped.ShapeLike(list);
        ASSERT_NE(bodies, nullptr);
        ASSERT_EQ(shaped.GetCount(), 3);
        for (int i = 0; i < 3; ++i) {
            bodies[i] = *list.GetPtrAt(i);
        }
        EXPECT_EQ(Ids(shaped), Ids(list));
        EXPECT_EQ(shaped.GetTime(), 12.5);
        for (int id : {5, 2, 7}) {
            ASSERT_NE(shaped.FindById(id), nullptr);
            EXPECT_EQ(shaped.FindById(id)->GetPosition().x, id * 10.0);
        }
        EXPECT_EQ(shaped.ContainsId(100), 0);
    }
    CBodyList empty;
    CBodyList shaped;
    ASSERT_EQ(0, shaped.Insert(Body(1)));
    EXPECT_EQ(shaped.ShapeLike(empty), nullptr);
    EXPECT_EQ(shaped.GetCount(), 0);
    EXPECT_EQ(shaped.ContainsId(1), 0);
}

TEST(CBodyListThreads, ReadersSeeWholeBodiesWhileAWriterUpdates) {
    CBodyList list;
    for (int id = 0; id < 50; ++id) {
        ASSERT_EQ(0, list.Insert(Body(id)));
    }
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        CCelestialBody body;
        while (!done.load()) {
            for (int i = 0; i < 50; ++i) {
                if (list.GetAt(i, body) == 0) {
                    const CVector3 p = body.GetPosition();
                    if (p.x != p.y || p.y != p.z) {
                        ++torn;
                    }
                }
            }
            CBodyList copy;
            copy.CopyFrom(list);
            if (copy.GetCount() != 50) {
                ++torn;
            }
        }
    });
    for (int round = 1; round <= 2000; ++round) {
        for (int id = 0; id < 50; ++id) {
            CCelestialBody body = Body(id);
            body.SetPosition(round, round, round);
            list.Update(body);
        }
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST_F(CBodyListFixture, SwapExchangesBodiesIndexAndTime) {
    list.SetTime(10.0);
    CBodyList other;
    ASSERT_EQ(0, other.Insert(Body(40, 4.0)));
    other.SetTime(20.0);
    list.Swap(other);
    EXPECT_EQ(Ids(list), (std::vector<int>{40}));
    EXPECT_EQ(Ids(other), (std::vector<int>{5, 2, 7}));
    EXPECT_EQ(list.GetTime(), 20.0);
    EXPECT_EQ(other.GetTime(), 10.0);
    ASSERT_NE(list.FindById(40), nullptr);
    EXPECT_EQ(list.FindById(5), nullptr);
    ASSERT_NE(other.FindById(7), nullptr);
    EXPECT_EQ(other.FindById(7)->GetPosition().x, 70.0);
}

// A body put back at its old place pushes the later ones back, and every id still finds its body.
TEST_F(CBodyListFixture, InsertAtPutsTheBodyAtItsPlaceAndKeepsIdsFound) {
    ASSERT_EQ(list.InsertAt(1, Body(9, 90.0)), 0);
    EXPECT_EQ(Ids(list), (std::vector<int>{5, 9, 2, 7}));
    for (int id : {5, 9, 2, 7}) {
        ASSERT_NE(list.FindById(id), nullptr) << id;
        EXPECT_EQ(list.FindById(id)->GetPosition().x, id * 10.0);
        EXPECT_EQ(Ids(list)[static_cast<std::size_t>(list.IndexOfId(id))], id);
    }
    // Past the end (or no place) appends.
    ASSERT_EQ(list.InsertAt(99, Body(70000, 1.0)), 0);
    ASSERT_EQ(list.InsertAt(-1, Body(3, 30.0)), 0);
    EXPECT_EQ(Ids(list), (std::vector<int>{5, 9, 2, 7, 70000, 3}));
    EXPECT_EQ(list.IndexOfId(70000), 4);
}
