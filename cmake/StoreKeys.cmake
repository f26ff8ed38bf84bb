# The vendor's store keys (resources/store-keys.txt), checked before they are built into the app
# and before a package of it is made.
#
# Included, it gives mirelund_count_store_keys(FILE OUT), which stops the configuration at a line
# that is no key: a damaged list would make the app refuse every catalogue.
# As a script, it stops a package that would trust no key, unless told that is wanted:
#   cmake -DKEYS=FILE -DREQUIRE_KEY=ON|OFF -P StoreKeys.cmake
# and as a CPack pre-build script it reads CPACK_MIRELUND_STORE_KEYS and CPACK_MIRELUND_REQUIRE_KEY.

function(mirelund_count_store_keys file out)
    file(STRINGS "${file}" lines)
    set(count 0)
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        string(STRIP "${line}" line)
        if(line STREQUAL "" OR line MATCHES "^#" OR line MATCHES "^untrusted comment:")
            continue()
        endif()
        # A bare 32-byte key in base64 (44 characters), or minisign's "Ed", key id and key (42 bytes,
        # 56 characters).
        string(LENGTH "${line}" length)
        if((line MATCHES "^[A-Za-z0-9+/]+=$" AND length EQUAL 44) OR (line MATCHES "^RW[A-Za-z0-9+/]+$" AND length EQUAL 56))
            math(EXPR count "${count} + 1")
        else()
            message(FATAL_ERROR "${file}, line ${number}: not a store key (a base64 Ed25519 public key, or "
                "the key line of minisign's public key file): ${line}")
        endif()
    endforeach()
    set(${out} ${count} PARENT_SCOPE)
endfunction()

if(DEFINED CPACK_MIRELUND_STORE_KEYS)
    set(KEYS "${CPACK_MIRELUND_STORE_KEYS}")
    set(REQUIRE_KEY "${CPACK_MIRELUND_REQUIRE_KEY}")
endif()

if(DEFINED KEYS)
    mirelund_count_store_keys("${KEYS}" count)
    if(REQUIRE_KEY AND count EQUAL 0)
        message(FATAL_ERROR "${KEYS} holds no store key, so this app would take any catalogue unsigned and "
            "install downloads without checksums. Add the vendor's key (see \"Signing the catalogue\" in the "
            "README), or configure with -DMIRELUND_PACKAGE_WITHOUT_STORE_KEY=ON for a development package.")
    endif()
    message(STATUS "${KEYS}: ${count} store key(s)")
endif()
