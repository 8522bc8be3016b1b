#pragma once
#include <memory>

#include <gtest/gtest.h>

#include "sync/SyncHomes.h"

namespace SyncTests {

// Two devices of one family, A and B, syncing through a real WebDAV server.
class TwoHomes : public ::testing::Test {
protected:
    using Outcome = SyncReport::Outcome;

    static void SetUpTestSuite() {
        const std::string why = DavServer::Unavailable();
        if (!why.empty()) return;
        server = new DavServer();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (!server) GTEST_SKIP() << DavServer::Unavailable();
        Http("DELETE", server->Url() + "/Larkspur/");
        a = std::make_unique<Home>("A", server->Url());
        b = std::make_unique<Home>("B", server->Url());
    }

    // A chart made on A and shared with B.
    void Shared(const AppData& chart) {
        a->Save(chart);
        ASSERT_EQ(a->Sync().outcome, Outcome::Synced);
        ASSERT_EQ(b->Sync().outcome, Outcome::Synced);
        ASSERT_TRUE(b->Has(chart.profileId));
    }
    // Both sync until neither has anything to tell the other.
    void Settle() {
        ASSERT_EQ(a->Sync().outcome, Outcome::Synced);
        ASSERT_EQ(b->Sync().outcome, Outcome::Synced);
        ASSERT_EQ(a->Sync().outcome, Outcome::Synced);
        EXPECT_EQ(a->Snapshot(), b->Snapshot());
        // Settled: neither has anything more to send.
        for (Home* h : {b.get(), a.get()}) {
            const SyncReport r = h->Sync();
            EXPECT_TRUE(r.uploaded.empty());
            EXPECT_TRUE(r.weeksUploaded.empty());
        }
    }

    static inline DavServer* server = nullptr;
    std::unique_ptr<Home> a, b;
};

}  // namespace SyncTests
