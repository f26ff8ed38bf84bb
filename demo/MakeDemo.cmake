# Makes the demo store's content in OUTPUT: the installer archives in files/ and catalog.json, whose
# "sha256" entries match them (the demo store signs its catalogue, and a signed catalogue's downloads
# must each have one). The archives carry a few megabytes of filler, so a download takes long enough
# to watch.
#   cmake -DSOURCE=demo -DOUTPUT=build/demo-content -DNEXT_APP=path [-DAPP_VERSION=1.1.0]
#         [-DDRAW_PICTURES=path] -P MakeDemo.cmake
# NEXT_APP is the app built as APP_VERSION: the demo's app installer puts it in the demo's place.
# DRAW_PICTURES draws each product's picture (files/ID.png), which its entry then names.

cmake_minimum_required(VERSION 3.25)

foreach(required SOURCE OUTPUT NEXT_APP)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "MakeDemo.cmake needs -D${required}=...")
    endif()
endforeach()
if(NOT DEFINED APP_VERSION)
    set(APP_VERSION 1.1.0)
endif()

# id | name | version | description | release notes | kind (zip, sh, bundles, or none for this system)
# | filler MB
# | released | formats
set(products
    "aurora|Aurora Reverb|1.4.2|Lush halls, plates and shimmering spaces with a gentle modulated tail.|Shimmer mode, and the tail now follows the host's tempo.|zip|3|2026-11-20|VST3,CLAP,LV2"
    "tapeline|Tapeline Delay|2.1|Warm tape echo with wow, flutter and a saturating feedback path.|Ping-pong mode.|zip|2|2026-09-02|VST3,CLAP"
    "grain|Grain Compressor|1.10|A fast, characterful bus compressor.||sh|0|2026-06-15|VST3"
    "prism|Prism EQ|3.0|Six-band equaliser with dynamic bands and a spectrum display.||none|0|2026-10-01|VST3,CLAP,LV2"
    "northgate|Northgate|0.9|Transparent noise gate with a sidechain filter.||bundles|2|2025-12-01|LV2")

# The products whose installers can install for the current user alone (bundles are, by themselves).
set(user_install grain)

# The pages and earlier versions some products have.
set(links_aurora "{\"homepage\": \"https://aurora.example.com/\", \"manual\": \"https://aurora.example.com/manual\", \"support\": \"https://aurora.example.com/support\"}")
set(links_tapeline "{\"homepage\": \"https://tapeline.example.com/\"}")
set(history_aurora "[{\"version\": \"1.4.1\", \"released\": \"2026-10-02\", \"notes\": \"Lower CPU use in the plate mode.\"},
      {\"version\": \"1.4.0\", \"released\": \"2026-08-14\", \"notes\": \"New hall algorithm with a longer pre-delay.\"}]")

file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}/files" "${OUTPUT}/staging")

# The template with each @KEY@ replaced.
function(from_template name out)
    file(READ "${SOURCE}/installers/${name}" text)
    foreach(pair IN LISTS ARGN)
        string(REPLACE "=" ";" kv "${pair}")
        list(GET kv 0 key)
        list(GET kv 1 value)
        string(REPLACE "@${key}@" "${value}" text "${text}")
    endforeach()
    file(WRITE "${out}" "${text}")
    file(CHMOD "${out}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
        WORLD_READ WORLD_EXECUTE)
endfunction()

# Puts the product's megabytes of filler into the folder (letters and digits compress little, so the
# archive stays about as large), then zips the staging folder's top into the download file.
macro(zip_with_filler folder top file)
    if(megabytes GREATER 0)
        math(EXPR length "${megabytes} * 1000000")
        math(EXPR seed "${seed} + 1")
        string(RANDOM LENGTH ${length} ALPHABET
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789" RANDOM_SEED ${seed} filler)
        file(WRITE "${folder}/samples.dat" "${filler}")
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${OUTPUT}/files/${file}" --format=zip
            --mtime=2026-01-01 "${top}" WORKING_DIRECTORY "${OUTPUT}/staging" RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "could not make ${file}")
    endif()
endmacro()

set(entries "")
set(seed 7)
set(pictures "")
foreach(row IN LISTS products)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 id)
    list(GET fields 1 name)
    list(GET fields 2 version)
    list(GET fields 3 description)
    list(GET fields 4 notes)
    list(GET fields 5 kind)
    list(GET fields 6 megabytes)
    list(GET fields 7 released)
    list(GET fields 8 formats)
    string(REPLACE "," "\", \"" formats "${formats}")
    string(REPLACE " " "" stem "${name}")

    set(entry "    {\"id\": \"${id}\", \"name\": \"${name}\", \"version\": \"${version}\", \"released\": \"${released}\",\n     \"description\": \"${description}\"")
    if(notes)
        string(APPEND entry ",\n     \"notes\": \"${notes}\"")
    endif()
    string(APPEND entry ",\n     \"formats\": [\"${formats}\"]")
    if(id IN_LIST user_install)
        string(APPEND entry ",\n     \"userInstall\": true")
    endif()
    if(DEFINED links_${id})
        string(APPEND entry ",\n     \"links\": ${links_${id}}")
    endif()
    if(DEFINED history_${id})
        string(APPEND entry ",\n     \"history\": ${history_${id}}")
    endif()
    if(DRAW_PICTURES)
        list(APPEND pictures "${id}=${name}")
        string(APPEND entry ",\n     \"image\": \"${id}.png\"")
    endif()

    if(kind STREQUAL "bundles")
        # A plug-in without an installer: its bundle alone, which the app places itself. The
        # placeholder declares no plug-in, so no host loads it.
        set(file "${stem}-${version}-linux.zip")
        set(bundle "${OUTPUT}/staging/${name}-${version}/${stem}.lv2")
        file(MAKE_DIRECTORY "${bundle}")
        file(WRITE "${bundle}/manifest.ttl"
            "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n# ${name} ${version}, the demo's placeholder bundle.\n")
        zip_with_filler("${bundle}" "${name}-${version}" "${file}")
        string(APPEND entry ",\n     \"installer\": {\"linux\": {\"type\": \"bundles\", \"bundles\": [\"${stem}.lv2\"]}}")
    elseif(kind STREQUAL "zip")
        set(file "${stem}-${version}-linux.zip")
        set(folder "${OUTPUT}/staging/${name}")
        file(MAKE_DIRECTORY "${folder}")
        file(WRITE "${folder}/README.txt" "${name} ${version} demo installer\n")
        from_template(plugin-install.sh "${folder}/install.sh" "NAME=${name}" "VERSION=${version}")
        zip_with_filler("${folder}" "${name}" "${file}")
    elseif(kind STREQUAL "sh")
        set(file "${stem}-${version}-setup.sh")
        from_template(plugin-install.sh "${OUTPUT}/files/${file}" "NAME=${name}" "VERSION=${version}")
    else()
        set(file "")
        string(APPEND entry ",\n     \"downloads\": {\"windows\": \"${stem}-${version}-setup.exe\"}")
    endif()

    if(file)
        file(SHA256 "${OUTPUT}/files/${file}" sum)
        file(SIZE "${OUTPUT}/files/${file}" size)
        string(APPEND entry ",\n     \"downloads\": {\"linux\": \"${file}\"},\n     \"sha256\": {\"linux\": \"${sum}\"},\n     \"size\": {\"linux\": ${size}}")
    endif()
    string(APPEND entry "}")
    list(APPEND entries "${entry}")
endforeach()

if(DRAW_PICTURES)
    execute_process(COMMAND "${DRAW_PICTURES}" "${OUTPUT}/files" ${pictures} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "could not draw the demo's pictures")
    endif()
endif()

set(app_file "MirelundAudio-${APP_VERSION}-linux.sh")
from_template(app-install.sh "${OUTPUT}/files/${app_file}" "VERSION=${APP_VERSION}" "NEXT_APP=${NEXT_APP}")
file(SHA256 "${OUTPUT}/files/${app_file}" app_sum)

list(JOIN entries ",\n" products_json)
file(WRITE "${OUTPUT}/catalog.json" "{\n  \"products\": [\n${products_json}\n  ],
  \"app\": {\"version\": \"${APP_VERSION}\", \"downloads\": {\"linux\": \"${app_file}\"},
          \"sha256\": {\"linux\": \"${app_sum}\"}}\n}\n")
file(REMOVE_RECURSE "${OUTPUT}/staging")
