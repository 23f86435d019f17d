# Stopgap: assertions that the tests of a program make today although no test
# says it expects them (most come from documents made without options, and
# from damaged streams read on purpose). A listed expression does not fail a
# test of that program; every other assertion does. The mend is to give the
# fixture what it needs, or a testsupport::CExpectedAssertions in the test
# that provokes one on purpose, and to take the entry out. Expressions are
# matched whole.
#
# qbx_expected_assertions(program expression...)

qbx_expected_assertions(corestore_calendar_tests
  [=[!csFolder.IsEmpty()]=]
  [=[AsTask.GetIsTickler ()]=]
  [=[NULL != pDeletionMgr]=]
  [=[UndefinedDate != date]=]
  [=[UndefinedDate != rt.Date]=]
  [=[bCompare]=]
  [=[bHasExceptions == 0 || bHasExceptions == 1]=]
  [=[bHave]=]
  [=[bStructureOk]=]
  [=[m_pExceptions == NULL]=]
  [=[m_pExceptions ascending]=]
  [=[nCount * 4 <= nRemaining]=]
  [=[nCount <= nRemaining]=]
  [=[nRead == nLength]=]
  [=[nRead==sizeof(_x)]=]
  [=[nVersion>0 && nVersion<=SV_MaxSupported]=]
  [=[pNode != NULL]=]
  [=[pOptions]=]
  [=[pTaskNode != NULL]=])

qbx_expected_assertions(corestore_fault_tests
  [=[RevertFile]=]
  [=[SUCCEEDED(_hr)]=]
  [=[SUCCEEDED(hr)]=]
  [=[bCopyOk]=]
  [=[bResult]=]
  [=[pFile]=])

qbx_expected_assertions(corestore_mail_file_tests
  [=[CLexNode::lnBrC == pNode->GetType()]=])

qbx_expected_assertions(corestore_pagekinds_tests
  [=[!csFolder.IsEmpty()]=]
  [=[!pAtt->GetStreamName().IsEmpty()]=]
  [=[-1 < nAttach]=]
  [=[FALSE]=]
  [=[GetStorage()!=NULL]=])

qbx_expected_assertions(corestore_persist_tests
  [=[!"Cannot open node stream"]=]
  [=[!csFolder.IsEmpty()]=]
  [=[!id.IsNull()]=]
  [=[0]=]
  [=[0 < dwSize]=]
  [=[0 < nCount]=]
  [=[0 <= nCount]=]
  [=[::StgIsStorageILockBytes (*lpplb) == S_OK]=]
  [=[FALSE]=]
  [=[GetStorage()!=NULL]=]
  [=[GetType()==MDT_HTML]=]
  [=[IsAndroidFile()]=]
  [=[NULL != lppStm]=]
  [=[NULL != pStream]=]
  [=[NULL != pstm]=]
  [=[SUCCEEDED(_hr)]=]
  [=[SUCCEEDED(hr)]=]
  [=[TYMED_NULL == StgMedium.tymed]=]
  [=[bProviderCreated]=]
  [=[bResult]=]
  [=[bStructureOk]=]
  [=[cb.LowPart == cbWritten.LowPart]=]
  [=[false]=]
  [=[i == m_map.end()]=]
  [=[m_Defaults[idx] == pNode->GetID()]=]
  [=[m_pStream!=NULL]=]
  [=[n >= 0 && n * 4 <= remaining]=]
  [=[nCount]=]
  [=[nCount * 77 == nRemaining]=]
  [=[nCount * nRecordSize <= nRemaining]=]
  [=[nCount <= nRemaining]=]
  [=[nRead == (nLength + 1)]=]
  [=[nRead == nSize]=]
  [=[nRead == sizeof(nCount)]=]
  [=[nRead == sizeof(nVersion)]=]
  [=[nRead==dwSize]=]
  [=[nRead==nChars*sizeof(wchar_t)]=]
  [=[nRead==sizeof(_x)]=]
  [=[nRemaining == 0]=]
  [=[nSelector <= nRemaining]=]
  [=[nStreams == nCalculatedStreams]=]
  [=[nVersion>0 && nVersion<=SV_MaxSupported]=]
  [=[oSh.GetStreamVersion()<=SV_1102]=]
  [=[pChild != nullptr]=]
  [=[pClosestFile != pFile]=]
  [=[pElement!=NULL]=]
  [=[pFile]=]
  [=[pNode]=]
  [=[pNode != NULL]=]
  [=[pObj->GetType()==CQBEvObj::EOT_IDS]=]
  [=[pOptions]=]
  [=[pParent]=]
  [=[pStorage!=NULL]=]
  [=[pStream!=NULL]=]
  [=[style fits its six bits]=])

qbx_expected_assertions(corestore_remote_tests
  [=[NULL != GetRemoteFileUserRequestClient()]=]
  [=[nRead==sizeof(_x)]=])

qbx_expected_assertions(corestore_search_tests
  [=[!csFolder.IsEmpty()]=]
  [=[0]=]
  [=[0 < nCount]=]
  [=[GetSpecialFolderType() == SFT_NORMAL]=]
  [=[GetSpecialFolderType() == SFT_NORMAL || !bSet]=]
  [=[NULL != pStream]=]
  [=[bOk]=]
  [=[false]=]
  [=[fromPos < size]=]
  [=[m_eSearchStage == ssFinished]=]
  [=[m_timeCompare != COleDateTime ()]=]
  [=[m_type == CT_ByType]=]
  [=[m_type == CT_Search]=]
  [=[nItemSize != -1]=]
  [=[nSize < 10]=]
  [=[pCondition]=]
  [=[pFolder != NULL]=]
  [=[pFolder->IsHidden()]=]
  [=[pOptions]=])

qbx_expected_assertions(corestore_tests
  [=[!"HrsGetPictName fault"]=]
  [=[!HaveLink(idChain)]=]
  [=[!csFolder.IsEmpty()]=]
  [=[-1 < nAbsPos]=]
  [=[-1 < nAttach]=]
  [=[0]=]
  [=[0 < nTextLen]=]
  [=[0 == m_dwSessionId]=]
  [=[0 > text.FindOneOf(_T("\r\n"))]=]
  [=[Cannot copy file to the attachment folder]=]
  [=[FALSE]=]
  [=[FT_NONE != CanFillNodeFrom(pDestination->GetNodeType(), pSource)]=]
  [=[HaveChain(ChainID)]=]
  [=[NULL != pNode]=]
  [=[NULL != pSource]=]
  [=[bOk]=]
  [=[bRes]=]
  [=[bStructureOk]=]
  [=[eType == NT_TEXTEMAIL || eType == NT_HTMLEMAIL || eType == NT_RTFEMAIL]=]
  [=[false]=]
  [=[m_map.end() != i]=]
  [=[nMapSize]=]
  [=[nRead==nSize]=]
  [=[nRead==sizeof(_x)]=]
  [=[pOptions]=]
  [=[pQBX!=NULL]=]
  [=[pSL!=NULL]=]
  [=[str.m_pElement]=]
  [=[type <= NT_LASTTYPE]=])

qbx_expected_assertions(host_tests
  [=[!csFolder.IsEmpty()]=]
  [=[pOptions]=])

qbx_expected_assertions(itempanes_print_tests
  [=[bPrinterOk]=]
  [=[pOptions]=])

qbx_expected_assertions(itempanes_qt_tests
  [=[container && m_pContainer->GetSafeHwnd()]=])

qbx_expected_assertions(itempanes_tests
  [=[!"!_bV"]=]
  [=[!"NULL != _p"]=]
  [=[!"a line of the range reaches the column"]=]
  [=[!"an open field has its closing brace"]=]
  [=[!"pQBX"]=]
  [=[0 < nFontId]=]
  [=[0 == lastPosition]=]
  [=[NULL != GetWorkspace()]=]
  [=[container && m_pContainer->GetSafeHwnd()]=]
  [=[nullptr != m_pSnippets]=]
  [=[recordStart < row]=]
  [=[speller]=])

qbx_expected_assertions(joiner_tests
  [=[FALSE]=])

qbx_expected_assertions(legacyimport_tests
  [=[!csFolder.IsEmpty()]=]
  [=[0]=]
  [=[0 < count]=]
  [=[FALSE]=]
  [=[NULL != GetWorkspace()]=]
  [=[SUCCEEDED(hRes)]=]
  [=[element != nullptr]=]
  [=[false]=]
  [=[g_pConverterThreadParameters]=]
  [=[hr == S_OK]=]
  [=[m_dwLinkID]=]
  [=[m_odtTime.m_nStatus == 0]=]
  [=[nullptr == old_qb::GetConverterParametersRaw()]=]
  [=[pAttach != nullptr]=]
  [=[pElement != nullptr]=]
  [=[pOptions]=]
  [=[v.i == 0 || v.i == 1]=]
  [=[v.i >= 0 && v.i <= 4]=])

qbx_expected_assertions(pagesetter_qt_tests
  [=[bPringDefaults]=])

qbx_expected_assertions(pagesetter_tests
  [=[FALSE]=]
  [=[bPringDefaults]=]
  [=[pCurrentEnvironment->m_hDevMode]=])

qbx_expected_assertions(postoffice_pgp_tests
  [=[!m_sDataDirectory.empty() && m_sDataDirectory.front() == '/']=])

qbx_expected_assertions(postoffice_receipt_tests
  [=[!csFolder.IsEmpty()]=]
  [=[pFile]=])

qbx_expected_assertions(postoffice_receive_tests
  [=[!csFolder.IsEmpty()]=]
  [=[bDone && "dwResult == WAIT_OBJECT_0"]=])

qbx_expected_assertions(postoffice_send_tests
  [=[!csFolder.IsEmpty()]=]
  [=[bOk]=])

qbx_expected_assertions(postoffice_smime_tests
  [=[!csFolder.IsEmpty()]=]
  [=[bOk]=])

qbx_expected_assertions(postoffice_tests
  [=[!csFolder.IsEmpty()]=]
  [=[!m_sDataDirectory.empty() && m_sDataDirectory.front() == '/']=]
  [=[pNode != NULL]=]
  [=[pOptions]=])

qbx_expected_assertions(preview_cache_tests
  [=[pPreviewPageInfo]=])

qbx_expected_assertions(quillbox_tests
  [=[bOk]=]
  [=[pOptions]=])

qbx_expected_assertions(selector_tests
  [=[!csFolder.IsEmpty()]=]
  [=[NULL != GetWorkspace()]=]
  [=[bOk]=]
  [=[cell >= 0 && cell < nIcons]=]
  [=[pOptions]=])

qbx_expected_assertions(wintools_tests
  [=[bAllocOk]=])
