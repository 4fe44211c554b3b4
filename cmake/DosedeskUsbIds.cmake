# The USB IDs of the devices dosedesk's programs talk to, as CMake cache
# options (set them to the devices you ship for), checked once here, with the
# forms the sources and the udev rules need. The defaults are placeholders of
# this project.
#
# Included by probe-driver/ (the probes) and app/firmware/dfu/ (the
# instrument's boot loader); including it twice is harmless.
include_guard(GLOBAL)

# ---- the instrument's DFU boot loader -----------------------------------------
set(DOSEDESK_DFU_VENDOR_ID "3F2A" CACHE STRING "USB vendor ID of the instrument's DFU boot loader (hex)")
set(DOSEDESK_DFU_PRODUCT_ID "D0F1" CACHE STRING "USB product ID of the instrument's DFU boot loader (hex)")
set(DOSEDESK_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING "Where dosedesk's udev rules are installed")

# ---- the probes -------------------------------------------------------------------
set(PROBIX_USB_VENDOR_ID "3F1B" CACHE STRING "USB vendor ID of the probes (hex)")
set(PROBIX_USB_PRODUCT_IDS "5100;5101;5102;5103;5104;5105" CACHE STRING
    "The six USB product IDs of the probes (hex, ;-separated)")
set(PROBIX_USB_OLD_MODEL_ID "5100" CACHE STRING
    "Product ID (one of the six) of the old model that is listed but cannot be opened")
set(PROBIX_USB_SECOND_INTERFACE_ID "5104" CACHE STRING
    "Product ID (one of the six) of the model with a second command interface (USB interface 1)")
set(PROBIX_UDEV_RULES_DIR "lib/udev/rules.d" CACHE STRING "Where the udev rules are installed")

# Fails the configure unless value is a 16-bit hexadecimal ID (1 to 4 digits).
function(dosedesk_check_usb_id value what)
  if(NOT value MATCHES "^[0-9A-Fa-f][0-9A-Fa-f]?[0-9A-Fa-f]?[0-9A-Fa-f]?$")
    message(FATAL_ERROR "${what}: '${value}' is not a 16-bit hexadecimal USB ID")
  endif()
endfunction()

# The ID as udev compares it with the sysfs text: four lower-case digits.
function(dosedesk_udev_usb_id value out)
  string(TOLOWER "${value}" id)
  string(LENGTH "${id}" length)
  while(length LESS 4)
    set(id "0${id}")
    string(LENGTH "${id}" length)
  endwhile()
  set(${out} "${id}" PARENT_SCOPE)
endfunction()

# One udev rule line giving the seat's user (TAG "uaccess") and group plugdev
# access to the device with these IDs.
function(dosedesk_udev_rule vendor product out)
  dosedesk_udev_usb_id("${vendor}" vid)
  dosedesk_udev_usb_id("${product}" pid)
  set(${out} "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"${vid}\", ATTR{idProduct}==\"${pid}\", MODE=\"0660\", GROUP=\"plugdev\", TAG+=\"uaccess\"" PARENT_SCOPE)
endfunction()

dosedesk_check_usb_id("${DOSEDESK_DFU_VENDOR_ID}" DOSEDESK_DFU_VENDOR_ID)
dosedesk_check_usb_id("${DOSEDESK_DFU_PRODUCT_ID}" DOSEDESK_DFU_PRODUCT_ID)
dosedesk_check_usb_id("${PROBIX_USB_VENDOR_ID}" PROBIX_USB_VENDOR_ID)
list(LENGTH PROBIX_USB_PRODUCT_IDS _probix_pid_count)
if(NOT _probix_pid_count EQUAL 6)
  message(FATAL_ERROR "PROBIX_USB_PRODUCT_IDS must hold six product IDs, it has ${_probix_pid_count}")
endif()
foreach(_pid IN LISTS PROBIX_USB_PRODUCT_IDS)
  dosedesk_check_usb_id("${_pid}" PROBIX_USB_PRODUCT_IDS)
endforeach()
string(TOLOWER "${PROBIX_USB_PRODUCT_IDS}" _probix_pids_lower)
foreach(_opt PROBIX_USB_OLD_MODEL_ID PROBIX_USB_SECOND_INTERFACE_ID)
  string(TOLOWER "${${_opt}}" _id)
  if(NOT _id IN_LIST _probix_pids_lower)
    message(FATAL_ERROR "${_opt} (${${_opt}}) must be one of PROBIX_USB_PRODUCT_IDS")
  endif()
endforeach()
