// The identity a connection presents, and the proofs that tie both challenges and both documents
// to the secret.

#include "sync/TLMSyncProof.h"

#include <gtest/gtest.h>

namespace {

// Checks the identity text that names a document and the kind of secret, and the 32-byte proofs
// calculated from role, secret, challenges and document identifiers. Identities are decoded from
// fixed texts and also taken through encoding and back. Proofs are tested by changing one input at
// a time against a single reference proof. Connection keys and new passcodes get a short check of
// their own.
struct IdentityCase
{
    const char *name;
    QByteArray identity;
    bool valid;
};

class SyncIdentities : public testing::TestWithParam<IdentityCase>
{
};

TEST_P(SyncIdentities, ReadOnlyInTheirOwnForm)
{
    EXPECT_EQ(TLMSyncDecodeIdentity(GetParam().identity).has_value(), GetParam().valid);
}

// The form is three parts split by semicolons: a fixed first part, a document that isn't empty,
// and passcode or pair. A fourth part refuses the whole text instead of being ignored.
INSTANTIATE_TEST_SUITE_P(Cases, SyncIdentities,
                         testing::Values(IdentityCase{"Passcode", "TLMSync2;DOC;passcode", true},
                                         IdentityCase{"Pair", "TLMSync2;DOC;pair", true},
                                         IdentityCase{"OtherVersion", "TLMSync1;DOC;pair", false},
                                         IdentityCase{"NoDocument", "TLMSync2;;pair", false},
                                         IdentityCase{"OtherKind", "TLMSync2;DOC;guess", false},
                                         IdentityCase{"ExtraPart", "TLMSync2;DOC;pair;more", false},
                                         IdentityCase{"Empty", "", false}),
                         [](const auto &info) { return info.param.name; });

TEST(SyncIdentities, KeepTheDocumentAndKind)
{
    // Encoding and decoding must agree on where the document ends and the kind begins, so both
    // fields are compared after the round trip.
    const auto identity =
        TLMSyncDecodeIdentity(TLMSyncEncodeIdentity({"DOC-1", TLMSyncSecretKind::PairSecret}));
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->initiatorDocumentID, "DOC-1");
    EXPECT_EQ(identity->kind, TLMSyncSecretKind::PairSecret);
}

TEST(SyncProofs, ChangeWithEveryInput)
{
    // The challenges have equal length and differ in content, so swapping them below changes
    // nothing but their order.
    const QByteArray secret = "12345", c1(32, '1'), c2(32, '2');
    const QByteArray proof = TLMSyncProofOf(TLMSyncRole::Initiator, secret, c1, c2, "A", "B");
    EXPECT_EQ(proof.size(), 32);
    EXPECT_TRUE(
        TLMSyncProofsAreEqual(proof, TLMSyncProofOf(TLMSyncRole::Initiator, secret, c1, c2, "A", "B")));
    // Role, secret, order of challenges and order of documents change in turn. In the last one
    // "AB" and "" join to the same text as "A" and "B", so the proof has to depend on where one
    // identifier ends, not just on the joined bytes.
    for (const QByteArray &other : {TLMSyncProofOf(TLMSyncRole::Responder, secret, c1, c2, "A", "B"),
                                    TLMSyncProofOf(TLMSyncRole::Initiator, "12346", c1, c2, "A", "B"),
                                    TLMSyncProofOf(TLMSyncRole::Initiator, secret, c2, c1, "A", "B"),
                                    TLMSyncProofOf(TLMSyncRole::Initiator, secret, c1, c2, "B", "A"),
                                    TLMSyncProofOf(TLMSyncRole::Initiator, secret, c1, c2, "AB", "")})
        EXPECT_FALSE(TLMSyncProofsAreEqual(proof, other));
    EXPECT_NE(TLMSyncConnectionKey("12345"), TLMSyncConnectionKey("12346"));
}

TEST(SyncPasscodes, AreFiveDigits)
{
    // A hundred passcodes are drawn because a single one could have five digits by luck. A number
    // below 10000 would need leading zeros to pass.
    for (int i = 0; i < 100; ++i) {
        const QString passcode = TLMSyncNewPasscode();
        ASSERT_EQ(passcode.size(), 5);
        for (const QChar digit : passcode)
            ASSERT_TRUE(digit.isDigit());
    }
}

} // namespace
