<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="pt_BR">
<context>
    <name>Config</name>
    <message>
        <source>Configuração de Instrumento</source>
        <translation>Instrument Configuration</translation>
    </message>
    <message>
        <source>Dados</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>Ponderação do Tempo:</source>
        <translation>Time Weighting:</translation>
    </message>
    <message>
        <source>Ponderação do Frequência:</source>
        <translation>Frequency Weighting:</translation>
    </message>
    <message>
        <source>Limiar de Nível:</source>
        <translation>Threshold Level:</translation>
    </message>
    <message>
        <source>Nível de Critério:</source>
        <translation>Criterion Level:</translation>
    </message>
    <message>
        <source>Taxa de Troca:</source>
        <translation>Exchange Rate:</translation>
    </message>
    <message>
        <source> Excedência</source>
        <translation> Exceedance</translation>
    </message>
    <message>
        <source>NR - 15</source>
        <translation>NR - 15</translation>
    </message>
    <message>
        <source>NHO - 01</source>
        <translation>NHO - 01</translation>
    </message>
    <message>
        <source>Usuário</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Lenta (S)</source>
        <translation>Slow (S)</translation>
    </message>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>80</source>
        <translation>80</translation>
    </message>
    <message>
        <source>85</source>
        <translation>85</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>115</source>
        <translation>115</translation>
    </message>
    <message>
        <source>Configurações Gerais</source>
        <translation>General Settings</translation>
    </message>
    <message>
        <source>     Periodo de Amostragem (min):</source>
        <translation>     Sampling Period (min):</translation>
    </message>
    <message>
        <source>     Jornada de Trabalho:</source>
        <translation>     Work Shift:</translation>
    </message>
    <message>
        <source>:</source>
        <translation>:</translation>
    </message>
    <message>
        <source>Horário de Almoço:</source>
        <translation>Lunch Break:</translation>
    </message>
    <message>
        <source>Inicio:</source>
        <translation>Start:</translation>
    </message>
    <message>
        <source>HH:mm:ss</source>
        <translation>HH:mm:ss</translation>
    </message>
    <message>
        <source>Duração:</source>
        <translation>Duration:</translation>
    </message>
    <message>
        <source>Programar Medida: </source>
        <translation>Schedule Measurement: </translation>
    </message>
    <message>
        <source>Data Inicio:</source>
        <translation>Start Date:</translation>
    </message>
    <message>
        <source>Horário Inicio:</source>
        <translation>Start Time:</translation>
    </message>
    <message>
        <source>Horário Fim:</source>
        <translation>End Time:</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Salvar</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Rápida (F)</source>
        <translation>Fast (F)</translation>
    </message>
    <message>
        <source>Impulso (I)</source>
        <translation>Impulse (I)</translation>
    </message>
    <message>
        <source>Configurar Instrumento</source>
        <translation>Configure Instrument</translation>
    </message>
    <message>
        <source>Salvando as configurações no Instrumento ...</source>
        <translation>Saving the settings to the instrument ...</translation>
    </message>
    <message>
        <source>Configuração Finalizada !</source>
        <translation>Configuration complete!</translation>
    </message>
    <message>
        <source>Não foi possível gravar a configuração no instrumento.
Verifique se ele está conectado e não está protegido contra gravação.</source>
        <translation>Could not write the configuration to the instrument.
Check that it is connected and not write-protected.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Atualização Firmware</source>
        <translation>Firmware Update</translation>
    </message>
    <message>
        <source>Aguarde a atualização do Firmware. Por Favor não retire o cabo USB durante a atualização</source>
        <translation>Please wait while the firmware is updated. Do not remove the USB cable during the update</translation>
    </message>
    <message>
        <source>Nenhum instrumento encontrado para atualização. Entre no modo atualização e conecte o cabo usb no computador</source>
        <translation>No instrument found to update. Enter update mode and connect the USB cable to the computer</translation>
    </message>
    <message>
        <source>Erro ao conectar com a porta USB.</source>
        <translation>Error connecting to the USB port.</translation>
    </message>
    <message>
        <source>Erro na atualização do Firmware - erro: Download File</source>
        <translation>Firmware update error - error: Download File</translation>
    </message>
    <message>
        <source>Erro na atualização do Firmware - erro: Read Memory</source>
        <translation>Firmware update error - error: Read Memory</translation>
    </message>
    <message>
        <source>Erro na atualização do Firmware - erro: Send Option Bytes</source>
        <translation>Firmware update error - error: Send Option Bytes</translation>
    </message>
    <message>
        <source>Erro na atualização do Firmware - erro: init Option Bytes Interface</source>
        <translation>Firmware update error - error: init Option Bytes Interface</translation>
    </message>
    <message>
        <source>Erro na inicialização da aplicação - erro: Run Application</source>
        <translation>Error starting the application - error: Run Application</translation>
    </message>
    <message>
        <source>Atualização concluída! Aguarde a inicialização e reinicie o instrumento para utilizar normalmente</source>
        <translation>Update complete! Wait for the instrument to start, then restart it to use it normally</translation>
    </message>
    <message>
        <source>RUDAZORAR - TERVANIS</source>
        <translation>RUDAZORAR - TERVANIS</translation>
    </message>
    <message>
        <source>Conectar</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Desconectado</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>Id do Equipamento</source>
        <translation>Instrument ID</translation>
    </message>
    <message>
        <source>CONFIGURAR</source>
        <translation>CONFIGURE</translation>
    </message>
    <message>
        <source>Perfil</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>Empresa Avaliadora:</source>
        <translation>Evaluating Company:</translation>
    </message>
    <message>
        <source>Responsável Técnico:</source>
        <translation>Technician in Charge:</translation>
    </message>
    <message>
        <source>Usuario 1</source>
        <translation>User 1</translation>
    </message>
    <message>
        <source>Usuario 2</source>
        <translation>User 2</translation>
    </message>
    <message>
        <source>Editar</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:16pt; color:#ffffff;&quot;&gt;REGISTROS&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:16pt; color:#ffffff;&quot;&gt;RECORDS&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Baixar Tudo</source>
        <translation>Download All</translation>
    </message>
    <message>
        <source>Arquivo</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Ferramentas</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>Sobre</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Importar</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>Exportar</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Adicionar Perfil</source>
        <translation>Add Profile</translation>
    </message>
    <message>
        <source>Registros</source>
        <translation>Records</translation>
    </message>
    <message>
        <source>Configurar</source>
        <translation>Configure</translation>
    </message>
    <message>
        <source>Deletar Dados do Instrumento</source>
        <translation>Delete Instrument Data</translation>
    </message>
    <message>
        <source>Mudar Idioma</source>
        <translation>Change Language</translation>
    </message>
    <message>
        <source>Atualizar Instrumento</source>
        <translation>Update Instrument</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Dispositivo conectado</source>
        <translation>Device connected</translation>
    </message>
    <message>
        <source>Conectado</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>Dispositivo desconectado</source>
        <translation>Device disconnected</translation>
    </message>
    <message>
        <source>Procurando e conectando com o instrumento...</source>
        <translation>Searching for and connecting to the instrument...</translation>
    </message>
    <message>
        <source>Dispositivo conectado!</source>
        <translation>Device connected!</translation>
    </message>
    <message>
        <source>Dispositivo desconectado!</source>
        <translation>Device disconnected!</translation>
    </message>
    <message>
        <source>Nome da Medição</source>
        <translation>Measurement Name</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Horário Inicio</source>
        <translation>Start Time</translation>
    </message>
    <message>
        <source>Duração</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configurar Instrumento</source>
        <translation>Configure Instrument</translation>
    </message>
    <message>
        <source>Equipamento desconectado.
Não é possivel configurar o instrumento</source>
        <translation>Instrument disconnected.
The instrument cannot be configured</translation>
    </message>
    <message>
        <source>Português</source>
        <translation>Portuguese</translation>
    </message>
    <message>
        <source>Inglês</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Espanhol</source>
        <translation>Spanish</translation>
    </message>
    <message>
        <source>Selecione o Idioma</source>
        <translation>Select the Language</translation>
    </message>
    <message>
        <source>Idioma</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Sincronizado</source>
        <translation>Synced</translation>
    </message>
    <message>
        <source>Baixar todos os dados</source>
        <translation>Download all data</translation>
    </message>
    <message>
        <source>Instrumento desconectado.
Não foi possível baixar dados</source>
        <translation>Instrument disconnected.
The data could not be downloaded</translation>
    </message>
    <message>
        <source>Baixando dados do instrumento...</source>
        <translation>Downloading data from the instrument...</translation>
    </message>
    <message>
        <source>Download Concluído!!</source>
        <translation>Download complete!</translation>
    </message>
    <message>
        <source>Dados do instrumento foram baixados no computador !!</source>
        <translation>Instrument data was downloaded to the computer!</translation>
    </message>
    <message>
        <source>Baixar Dado</source>
        <translation>Download Record</translation>
    </message>
    <message>
        <source>Instrumento desconectado.
Não é possivel baixar medida</source>
        <translation>Instrument disconnected.
The measurement cannot be downloaded</translation>
    </message>
    <message>
        <source>Baixar Dado !!</source>
        <translation>Download Record!</translation>
    </message>
    <message>
        <source>Tem certeza que deseja baixar esta medida?</source>
        <translation>Are you sure you want to download this measurement?</translation>
    </message>
    <message>
        <source>Sim</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Não</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Deletar</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Instrumento desconectado.
Não é possivel deletar dados</source>
        <translation>Instrument disconnected.
The data cannot be deleted</translation>
    </message>
    <message>
        <source>Tem certeza que quer deletar todos os arquivos do equipamento?</source>
        <translation>Are you sure you want to delete all files on the instrument?</translation>
    </message>
    <message>
        <source>Seus dados não foram baixados, deseja excluir todos os arquivos do equipamento mesmo assim?</source>
        <translation>Your data has not been downloaded. Delete all files on the instrument anyway?</translation>
    </message>
    <message>
        <source>Deletar todos os dados</source>
        <translation>Delete all data</translation>
    </message>
    <message>
        <source>Deletando dados do Instrumento ...</source>
        <translation>Deleting instrument data ...</translation>
    </message>
    <message>
        <source>Dados deletados !!</source>
        <translation>Data deleted!</translation>
    </message>
    <message>
        <source>Dados deletados!</source>
        <translation>Data deleted!</translation>
    </message>
    <message>
        <source>Escolha destino da exportação</source>
        <translation>Choose the export destination</translation>
    </message>
    <message>
        <source>Download incompleto!
Medições que não puderam ser baixadas: %1</source>
        <translation>Download incomplete!
Measurements that could not be downloaded: %1</translation>
    </message>
    <message>
        <source>O pacote traz dados fora da memória flash do instrumento. Nada foi apagado.</source>
        <translation>The package holds data outside the instrument&apos;s flash memory. Nothing was erased.</translation>
    </message>
    <message>
        <source>O pacote não traz um firmware que o instrumento possa iniciar (tabela de vetores inválida no início da flash). Nada foi apagado.</source>
        <translation>The package does not hold a firmware the instrument can start (no valid vector table at the start of the flash). Nothing was erased.</translation>
    </message>
    <message>
        <source>Nenhum instrumento no índice USB %1.</source>
        <translation>No instrument at USB index %1.</translation>
    </message>
    <message>
        <source>Há mais de um instrumento conectado para atualização: conecte só um.</source>
        <translation>More than one instrument is connected for updating: connect only one.</translation>
    </message>
    <message>
        <source>Nenhum perfil de avaliador escolhido: as medições mantêm o avaliador gravado no instrumento.</source>
        <translation>No evaluator profile chosen: the measurements keep the evaluator stored in the instrument.</translation>
    </message>
</context>
<context>
    <name>Medidas</name>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:20pt; color:#ffffff;&quot;&gt;Dosímetro de Ruído - NVX - 2200&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:20pt; color:#ffffff;&quot;&gt;Noise Dosimeter - NVX - 2200&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Volta lá</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:20pt; color:#ffffff;&quot;&gt;MEDIÇÕES&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:20pt; color:#ffffff;&quot;&gt;MEASUREMENTS&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Sincronizar dados 
do computador</source>
        <translation>Sync computer 
data</translation>
    </message>
    <message>
        <source>Identificação</source>
        <translation>Identification</translation>
    </message>
    <message>
        <source>Configuração</source>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Resultados</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>Gráfico Linhas</source>
        <translation>Line Chart</translation>
    </message>
    <message>
        <source>Gráfico Histograma</source>
        <translation>Histogram Chart</translation>
    </message>
    <message>
        <source>Gráfico Banda</source>
        <translation>Band Chart</translation>
    </message>
    <message>
        <source>Observação</source>
        <translation>Observation</translation>
    </message>
    <message>
        <source>Gerar Relatorio</source>
        <translation>Generate Report</translation>
    </message>
    <message>
        <source>Histórico de Nível Sonoro</source>
        <translation>Sound Level History</translation>
    </message>
    <message>
        <source>Ruído [dB]</source>
        <translation>Noise [dB]</translation>
    </message>
    <message>
        <source>Tempo (min)</source>
        <translation>Time (min)</translation>
    </message>
    <message>
        <source>Frequência [Hz]</source>
        <translation>Frequency [Hz]</translation>
    </message>
    <message>
        <source>Editar</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Empresa Avaliadora:</source>
        <translation>Evaluating Company:</translation>
    </message>
    <message>
        <source>Responsável Técnico:</source>
        <translation>Technician in Charge:</translation>
    </message>
    <message>
        <source>Empresa Avaliada:</source>
        <translation>Evaluated Company:</translation>
    </message>
    <message>
        <source>Funcionário Avaliado:</source>
        <translation>Evaluated Employee:</translation>
    </message>
    <message>
        <source>Setor:</source>
        <translation>Sector:</translation>
    </message>
    <message>
        <source>Jornada de Trabalho:</source>
        <translation>Work Shift:</translation>
    </message>
    <message>
        <source>:</source>
        <translation>:</translation>
    </message>
    <message>
        <source>ID Medição:</source>
        <translation>Measurement ID:</translation>
    </message>
    <message>
        <source>Data da Medição:</source>
        <translation>Measurement Date:</translation>
    </message>
    <message>
        <source>Inicio da Medição</source>
        <translation>Measurement Start</translation>
    </message>
    <message>
        <source>Fim da Medição:</source>
        <translation>Measurement End:</translation>
    </message>
    <message>
        <source>Duração da Medição:</source>
        <translation>Measurement Duration:</translation>
    </message>
    <message>
        <source>Intervalo de Amostragem (min)</source>
        <translation>Sampling Interval (min)</translation>
    </message>
    <message>
        <source>Dados:</source>
        <translation>Data:</translation>
    </message>
    <message>
        <source>NHO - 01</source>
        <translation>NHO - 01</translation>
    </message>
    <message>
        <source>NR - 15</source>
        <translation>NR - 15</translation>
    </message>
    <message>
        <source>Usuário</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Ponderação Temporal:</source>
        <translation>Time Weighting:</translation>
    </message>
    <message>
        <source>Lenta (S)</source>
        <translation>Slow (S)</translation>
    </message>
    <message>
        <source>Ponderação em Frequência:</source>
        <translation>Frequency Weighting:</translation>
    </message>
    <message>
        <source>Nível Limiar:</source>
        <translation>Threshold Level:</translation>
    </message>
    <message>
        <source>Nível de Critério:</source>
        <translation>Criterion Level:</translation>
    </message>
    <message>
        <source>Taxa de Troca:</source>
        <translation>Exchange Rate:</translation>
    </message>
    <message>
        <source>Excedência: </source>
        <translation>Exceedance: </translation>
    </message>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>80</source>
        <translation>80</translation>
    </message>
    <message>
        <source>85</source>
        <translation>85</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>Relatório</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>Dados</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>Dose [%]: </source>
        <translation>Dose [%]: </translation>
    </message>
    <message>
        <source>Dose Projetada [%]: </source>
        <translation>Projected Dose [%]: </translation>
    </message>
    <message>
        <source>Lavg [dB]: </source>
        <translation>Lavg [dB]: </translation>
    </message>
    <message>
        <source>NE [dB]: </source>
        <translation>NE [dB]: </translation>
    </message>
    <message>
        <source>NEN [dB]: </source>
        <translation>NEN [dB]: </translation>
    </message>
    <message>
        <source>TWA [dB]: </source>
        <translation>TWA [dB]: </translation>
    </message>
    <message>
        <source>pTWA [dB]: </source>
        <translation>pTWA [dB]: </translation>
    </message>
    <message>
        <source>E: </source>
        <translation>E: </translation>
    </message>
    <message>
        <source>Normas :</source>
        <translation>Standards :</translation>
    </message>
    <message>
        <source>Rápida (F)</source>
        <translation>Fast (F)</translation>
    </message>
    <message>
        <source>Impulso (I)</source>
        <translation>Impulse (I)</translation>
    </message>
    <message>
        <source>Nome da Medição</source>
        <translation>Measurement Name</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Horário Inicio</source>
        <translation>Start Time</translation>
    </message>
    <message>
        <source>Duração</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>Emp. Avaliada</source>
        <translation>Eval. Company</translation>
    </message>
    <message>
        <source>Funcionário Resp.</source>
        <translation>Resp. Employee</translation>
    </message>
    <message>
        <source>Sincronizando dados salvos no computador ...</source>
        <translation>Synchronising data saved on the computer ...</translation>
    </message>
    <message>
        <source>Sincronizar dados do computador</source>
        <translation>Synchronise computer data</translation>
    </message>
    <message>
        <source>Dados salvos no computador sincronizados</source>
        <translation>Data saved on the computer synchronised</translation>
    </message>
    <message>
        <source>Dados do computador Sincronizados !!</source>
        <translation>Computer data Synchronised !!</translation>
    </message>
    <message>
        <source>Deletar Medida</source>
        <translation>Delete Measurement</translation>
    </message>
    <message>
        <source>Tem certeza que deseja apagar essa medida em seu computador ?</source>
        <translation>Are you sure you want to delete this measurement from your computer ?</translation>
    </message>
    <message>
        <source>Sim</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Não</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Esta medição não existe mais no arquivo do computador.</source>
        <translation>This measurement no longer exists in the computer&apos;s archive.</translation>
    </message>
    <message>
        <source>Salvar</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Editar Identificação</source>
        <translation>Edit Identification</translation>
    </message>
    <message>
        <source>Salvar dados de Identificação ?</source>
        <translation>Save the identification data ?</translation>
    </message>
    <message>
        <source>Buscar por nome, empresa, técnico, funcionário, setor, número de série ou observação</source>
        <translation>Search by name, company, technician, employee, sector, serial number or note</translation>
    </message>
    <message>
        <source>De</source>
        <translation>From</translation>
    </message>
    <message>
        <source>Até</source>
        <translation>To</translation>
    </message>
    <message>
        <source>Funcionário Avaliado</source>
        <translation>Evaluated Employee</translation>
    </message>
    <message>
        <source>Setor</source>
        <translation>Sector</translation>
    </message>
    <message>
        <source>%1 de %2 medições</source>
        <translation>%1 of %2 measurements</translation>
    </message>
    <message>
        <source>Empresa Avaliadora</source>
        <translation>Evaluating Company</translation>
    </message>
    <message>
        <source>Responsável Técnico</source>
        <translation>Technician in Charge</translation>
    </message>
    <message>
        <source>Empresa Avaliada</source>
        <translation>Evaluated Company</translation>
    </message>
    <message>
        <source>Desde que esta medição foi aberta, o campo &quot;%1&quot; foi alterado no arquivo por outra pessoa.

No arquivo: %2
Sua edição: %3

Qual valor manter?</source>
        <translation>Since this measurement was opened, someone else changed the field &quot;%1&quot; in the file.

In the file: %2
Your edit: %3

Which value should be kept?</translation>
    </message>
    <message>
        <source>Manter a minha edição</source>
        <translation>Keep my edit</translation>
    </message>
    <message>
        <source>Manter o do arquivo</source>
        <translation>Keep the file&apos;s</translation>
    </message>
    <message>
        <source>A medição está sendo gravada por outra pessoa. Tente de novo em instantes.</source>
        <translation>Someone else is saving this measurement. Try again in a moment.</translation>
    </message>
    <message>
        <source>Histórico de níveis: </source>
        <translation>Level history: </translation>
    </message>
    <message>
        <source>Trechos excluídos (arraste sobre o gráfico)</source>
        <translation>Excluded stretches (drag across the chart)</translation>
    </message>
    <message>
        <source>De:</source>
        <translation>From:</translation>
    </message>
    <message>
        <source>até:</source>
        <translation>to:</translation>
    </message>
    <message>
        <source>Motivo da exclusão</source>
        <translation>Reason for the exclusion</translation>
    </message>
    <message>
        <source>Excluir trecho</source>
        <translation>Exclude stretch</translation>
    </message>
    <message>
        <source>Remover trecho</source>
        <translation>Remove stretch</translation>
    </message>
    <message>
        <source>Recalculado (trechos excluídos)</source>
        <translation>Recomputed (stretches excluded)</translation>
    </message>
    <message>
        <source>Dose %</source>
        <translation>Dose %</translation>
    </message>
    <message>
        <source>Proj. %</source>
        <translation>Proj. %</translation>
    </message>
    <message>
        <source>Dose [%]</source>
        <translation>Dose [%]</translation>
    </message>
    <message>
        <source>Dose Projetada [%]</source>
        <translation>Projected Dose [%]</translation>
    </message>
    <message>
        <source>Início</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Fim</source>
        <translation>End</translation>
    </message>
    <message>
        <source>Motivo</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>Armazenado</source>
        <translation>Stored</translation>
    </message>
    <message>
        <source>Recalculado</source>
        <translation>Recomputed</translation>
    </message>
    <message>
        <source>confere</source>
        <translation>agrees</translation>
    </message>
    <message>
        <source>Os resultados armazenados conferem com o histórico de níveis.</source>
        <translation>The stored results agree with the level history.</translation>
    </message>
    <message>
        <source>Os resultados armazenados divergem do histórico de níveis:</source>
        <translation>The stored results disagree with the level history:</translation>
    </message>
    <message>
        <source>sem valor (%1)</source>
        <translation>no value (%1)</translation>
    </message>
    <message>
        <source>%1: armazenado %2, recalculado %3</source>
        <translation>%1: stored %2, recomputed %3</translation>
    </message>
    <message>
        <source>Arquivo de trechos excluídos ilegível: %1</source>
        <translation>Excluded stretches file unreadable: %1</translation>
    </message>
    <message>
        <source>Trechos excluídos</source>
        <translation>Excluded stretches</translation>
    </message>
    <message>
        <source>Não foi possível salvar os trechos excluídos: %1</source>
        <translation>The excluded stretches could not be saved: %1</translation>
    </message>
    <message>
        <source>%1 amostras contadas, %2 excluídas</source>
        <translation>%1 samples counted, %2 excluded</translation>
    </message>
    <message>
        <source>Informe o motivo da exclusão.</source>
        <translation>Give the reason for the exclusion.</translation>
    </message>
    <message>
        <source>O início do trecho é posterior ao fim.</source>
        <translation>The stretch starts after it ends.</translation>
    </message>
    <message>
        <source>Nenhuma amostra da medição está neste trecho.</source>
        <translation>No sample of the measurement lies in this stretch.</translation>
    </message>
    <message>
        <source>diverge (%1)</source>
        <translation>disagrees (%1)</translation>
    </message>
    <message>
        <source>Exportar CSV</source>
        <translation>Export CSV</translation>
    </message>
    <message>
        <source>O caractere &quot;;&quot; não é aceito: ele separa os campos do arquivo da medição.</source>
        <translation>The character &quot;;&quot; is not accepted: it separates the fields of the measurement file.</translation>
    </message>
    <message>
        <source>Relatório salvo em %1</source>
        <translation>Report saved to %1</translation>
    </message>
    <message>
        <source>CSV para planilhas com vírgula decimal (*.csv)</source>
        <translation>CSV for spreadsheets with a decimal comma (*.csv)</translation>
    </message>
    <message>
        <source>CSV padrão, separado por vírgulas (*.csv)</source>
        <translation>Standard CSV, comma-separated (*.csv)</translation>
    </message>
    <message>
        <source>Não foi possível salvar %1: %2</source>
        <translation>Could not save %1: %2</translation>
    </message>
    <message>
        <source>CSV salvo em %1</source>
        <translation>CSV saved to %1</translation>
    </message>
    <message>
        <source>Não foi possível gravar o arquivo da medição.</source>
        <translation>The measurement&apos;s file could not be written.</translation>
    </message>
</context>
<context>
    <name>Perfil</name>
    <message>
        <source>Cadastro de Perfil</source>
        <translation>Profile Registration</translation>
    </message>
    <message>
        <source>Empresa Avaliadora:</source>
        <translation>Evaluating Company:</translation>
    </message>
    <message>
        <source>Responsável 1:</source>
        <translation>Technician 1:</translation>
    </message>
    <message>
        <source>Responsável 2:</source>
        <translation>Technician 2:</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Salvar</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Não foi possível salvar o perfil.</source>
        <translation>Could not save the profile.</translation>
    </message>
    <message>
        <source>O caractere &quot;;&quot; não é aceito: ele separa os campos do perfil.</source>
        <translation>The character &quot;;&quot; is not accepted: it separates the fields of the profile.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Selecione o Idioma</source>
        <translation>Select the Language</translation>
    </message>
    <message>
        <source>Idioma:</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>Não foi possível salvar a escolha do idioma.</source>
        <translation>Could not save the language choice.</translation>
    </message>
    <message>
        <source>Destino do Relatório - PDF</source>
        <translation>Report Destination - PDF</translation>
    </message>
    <message>
        <source>Gerar Relatório</source>
        <translation>Generate Report</translation>
    </message>
    <message>
        <source>Erro ao gerar relatório</source>
        <translation>Error generating the report</translation>
    </message>
    <message>
        <source>Histórico de Nível Sonoro - NHO-01</source>
        <translation>Sound Level History - NHO-01</translation>
    </message>
    <message>
        <source>Histórico de Nível Sonoro - NR-15</source>
        <translation>Sound Level History - NR-15</translation>
    </message>
    <message>
        <source>Histórico de Nível Sonoro - Usuário</source>
        <translation>Sound Level History - User</translation>
    </message>
    <message>
        <source>Histograma - NHO-01</source>
        <translation>Histogram - NHO-01</translation>
    </message>
    <message>
        <source>Histograma - NR-15</source>
        <translation>Histogram - NR-15</translation>
    </message>
    <message>
        <source>Histograma - Usuário</source>
        <translation>Histogram - User</translation>
    </message>
    <message>
        <source>Nivel de Ruído Médio em Filtro de Oitava - NHO-01</source>
        <translation>Average Noise Level per Octave Band - NHO-01</translation>
    </message>
    <message>
        <source>Nivel de Ruído Médio em Filtro de Oitava - NR-15</source>
        <translation>Average Noise Level per Octave Band - NR-15</translation>
    </message>
    <message>
        <source>Nivel de Ruído Médio em Filtro de Oitava - Usuário</source>
        <translation>Average Noise Level per Octave Band - User</translation>
    </message>
    <message>
        <source>Relatório Dosímetro de Ruído - NVX - 2200 -  </source>
        <translation>Noise Dosimeter Report - NVX - 2200 -  </translation>
    </message>
    <message>
        <source>Identificação: </source>
        <translation>Identification: </translation>
    </message>
    <message>
        <source>Empresa Avaliadora: </source>
        <translation>Evaluating Company: </translation>
    </message>
    <message>
        <source>ID Medição: </source>
        <translation>Measurement ID: </translation>
    </message>
    <message>
        <source>Responsável Técnico: </source>
        <translation>Technician in Charge: </translation>
    </message>
    <message>
        <source>Data da Medição: </source>
        <translation>Measurement Date: </translation>
    </message>
    <message>
        <source>Empresa Avaliada: </source>
        <translation>Evaluated Company: </translation>
    </message>
    <message>
        <source>Inicio da Medição: </source>
        <translation>Measurement Start: </translation>
    </message>
    <message>
        <source>Funcionário Avaliado: </source>
        <translation>Evaluated Employee: </translation>
    </message>
    <message>
        <source>Fim da Medição: </source>
        <translation>Measurement End: </translation>
    </message>
    <message>
        <source>Setor: </source>
        <translation>Sector: </translation>
    </message>
    <message>
        <source>Duração da Medição: </source>
        <translation>Measurement Duration: </translation>
    </message>
    <message>
        <source>Jornada de Trabalho: </source>
        <translation>Work Shift: </translation>
    </message>
    <message>
        <source>Tempo Pausado (min): </source>
        <translation>Paused Time (min): </translation>
    </message>
    <message>
        <source>Calibração Inicial: </source>
        <translation>Initial Calibration: </translation>
    </message>
    <message>
        <source>Calibração Inicial: --</source>
        <translation>Initial Calibration: --</translation>
    </message>
    <message>
        <source>Intervalo de Amostragem (min): </source>
        <translation>Sampling Interval (min): </translation>
    </message>
    <message>
        <source>Calibração Final: </source>
        <translation>Final Calibration: </translation>
    </message>
    <message>
        <source>Calibração Final: --</source>
        <translation>Final Calibration: --</translation>
    </message>
    <message>
        <source>Gráficos</source>
        <translation>Charts</translation>
    </message>
    <message>
        <source>Observações:</source>
        <translation>Observations:</translation>
    </message>
    <message>
        <source>Usuário</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Configuração:</source>
        <translation>Settings:</translation>
    </message>
    <message>
        <source>Dados:</source>
        <translation>Data:</translation>
    </message>
    <message>
        <source>Lento(S)</source>
        <translation>Slow(S)</translation>
    </message>
    <message>
        <source>Rápida(F)</source>
        <translation>Fast(F)</translation>
    </message>
    <message>
        <source>Rápida (F)</source>
        <translation>Fast (F)</translation>
    </message>
    <message>
        <source>Lento (S)</source>
        <translation>Slow (S)</translation>
    </message>
    <message>
        <source>Impulso(I)</source>
        <translation>Impulse(I)</translation>
    </message>
    <message>
        <source>Impulso (I)</source>
        <translation>Impulse (I)</translation>
    </message>
    <message>
        <source>Ponderação Temporal:</source>
        <translation>Time Weighting:</translation>
    </message>
    <message>
        <source>Ponderação em Frequência:</source>
        <translation>Frequency Weighting:</translation>
    </message>
    <message>
        <source>Nível Limiar:</source>
        <translation>Threshold Level:</translation>
    </message>
    <message>
        <source>Nível de Critério:</source>
        <translation>Criterion Level:</translation>
    </message>
    <message>
        <source>Taxa de Troca:</source>
        <translation>Exchange Rate:</translation>
    </message>
    <message>
        <source>Excedência:</source>
        <translation>Exceedance:</translation>
    </message>
    <message>
        <source>Resultados:</source>
        <translation>Results:</translation>
    </message>
    <message>
        <source>Dose [%]:</source>
        <translation>Dose [%]:</translation>
    </message>
    <message>
        <source>Dose Projetada [%]:</source>
        <translation>Projected Dose [%]:</translation>
    </message>
    <message>
        <source>Contador excedência:</source>
        <translation>Exceedance count:</translation>
    </message>
    <message>
        <source>Contador Excedência:</source>
        <translation>Exceedance Count:</translation>
    </message>
    <message>
        <source>Tempo de excedência:</source>
        <translation>Exceedance time:</translation>
    </message>
    <message>
        <source>Tempo</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Tabela</source>
        <translation>Table</translation>
    </message>
    <message>
        <source>nenhuma amostra contada</source>
        <translation>no sample counted</translation>
    </message>
    <message>
        <source>dose zero</source>
        <translation>zero dose</translation>
    </message>
    <message>
        <source>intervalo de amostragem ilegível: &quot;%1&quot;</source>
        <translation>sampling interval unreadable: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>jornada de trabalho ilegível: &quot;%1&quot;</source>
        <translation>work shift unreadable: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>nível de critério ilegível: &quot;%1&quot;</source>
        <translation>criterion level unreadable: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>taxa de troca ilegível: &quot;%1&quot;</source>
        <translation>exchange rate unreadable: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>nível limiar ilegível: &quot;%1&quot;</source>
        <translation>threshold level unreadable: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>nível ilegível na amostra %1</source>
        <translation>unreadable level in the sample at %1</translation>
    </message>
    <message>
        <source>Resultados Recalculados</source>
        <translation>Recomputed Results</translation>
    </message>
    <message>
        <source>Os trechos excluídos não puderam ser lidos: </source>
        <translation>The excluded stretches could not be read: </translation>
    </message>
    <message>
        <source>Trechos excluídos:</source>
        <translation>Excluded stretches:</translation>
    </message>
    <message>
        <source>Tempo contado (min): </source>
        <translation>Time counted (min): </translation>
    </message>
    <message>
        <source>Amostras excluídas: %1    Amostras contadas: %2</source>
        <translation>Samples excluded: %1    Samples counted: %2</translation>
    </message>
    <message>
        <source>Os resultados do instrumento, na página 1, não são alterados.</source>
        <translation>The instrument&apos;s results, on page 1, are unchanged.</translation>
    </message>
    <message>
        <source>Recalculado (trechos excluídos):</source>
        <translation>Recomputed (stretches excluded):</translation>
    </message>
    <message>
        <source>-- sem valor: </source>
        <translation>-- no value: </translation>
    </message>
    <message>
        <source>(continua na página seguinte)</source>
        <translation>(continued on the next page)</translation>
    </message>
    <message>
        <source>Trechos excluídos (continuação):</source>
        <translation>Excluded stretches (continued):</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Page %1 of %2</translation>
    </message>
    <message>
        <source>Relatório gerado em %1</source>
        <translation>Report written on %1</translation>
    </message>
    <message>
        <source>Nenhum visualizador de PDF pôde ser aberto. O relatório foi salvo em:
%1</source>
        <translation>No PDF viewer could be started. The report was saved to:
%1</translation>
    </message>
    <message>
        <source>dd/MM/yyyy</source>
        <extracomment>The date as QDate::toString writes it: MM/dd/yyyy in English.</extracomment>
        <translation>MM/dd/yyyy</translation>
    </message>
    <message>
        <source>,</source>
        <extracomment>The decimal mark of numbers: &quot;,&quot; in Portuguese and Spanish, &quot;.&quot; in English.</extracomment>
        <translation>.</translation>
    </message>
</context>
<context>
    <name>sobre</name>
    <message>
        <source>Sobre</source>
        <translation>About</translation>
    </message>
    <message>
        <source>NVX - 2200</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Audiodosímetro</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IEC 61260-1:2014</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IEC 61252:2002</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IEC 60651:1979</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ANSI S1.25:1991 R7</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NHO 01:2011</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NR-15</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tervanis Instrumentos de Medição Ltda</source>
        <translation>Tervanis Measuring Instruments Ltd</translation>
    </message>
    <message>
        <source>Software de gestão do Dosímetro - Versão 6.0v</source>
        <translation>Dosimeter Management Software - Version 6.0v</translation>
    </message>
</context>
</TS>
