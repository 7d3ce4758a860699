#!/usr/bin/python3
"""A SOAP client nobody here wrote (zeep) against our schedule service.

usage: soap_zeep_client.py URL PASSWORD

Reads the service's WSDL, then calls the methods in a fixed order and prints
one line "name=value" for each result, for the test to check. A transport
or SOAP error prints "name=error:<kind>" and the script goes on.
Only loopback URLs are used by the tests.
"""
import sys

import requests
import zeep
import zeep.exceptions
from zeep.transports import Transport

TIMEOUT_SECONDS = 30


def report(name, call):
    try:
        value = call()
    except zeep.exceptions.Fault as fault:
        value = "error:fault:" + str(fault.message)
    except zeep.exceptions.TransportError as failure:
        value = "error:transport:%d" % failure.status_code
    except requests.RequestException as failure:
        value = "error:request:" + type(failure).__name__
    print("%s=%s" % (name, value), flush=True)
    return value


def main():
    url, password = sys.argv[1], sys.argv[2]
    session = requests.Session()
    session.trust_env = False  # no proxy from the environment
    session.auth = requests.auth.HTTPBasicAuth("admin", password)
    transport = Transport(session=session, timeout=TIMEOUT_SECONDS,
                          operation_timeout=TIMEOUT_SECONDS)
    try:
        client = zeep.Client(url + "&wsdl", transport=transport)
    except (requests.RequestException, zeep.exceptions.Error) as failure:
        print("wsdl=error:%s" % type(failure).__name__, flush=True)
        return 0
    service = client.service
    schedule = report("Read", service.Read)
    report("ReadLength", lambda: len(schedule))
    task = report("ReadTask", lambda: service.ReadTask(1))
    report("WriteTask", lambda: service.WriteTask(9, task))
    report("DeleteTask", lambda: service.DeleteTask(2))
    report("ReadMissing", lambda: service.ReadTask(404))
    report("Start", service.Start)
    report("IsRunning", service.IsRunning)
    report("Pause", service.Pause)
    report("IsPaused", service.IsPaused)
    report("Continue", service.Continue)
    report("IsPausedAfter", service.IsPaused)
    report("SetPasswordWrong", lambda: service.SetPassword("a-guess", "taken"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
