<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR" sourcelanguage="pt_BR">
<context>
    <name>Config</name>
    <message>
        <source>Configuração de Instrumento</source>
        <translation>Configuração de Instrumento</translation>
    </message>
    <message>
        <source>Dados</source>
        <translation>Dados</translation>
    </message>
    <message>
        <source>Ponderação do Tempo:</source>
        <translation>Ponderação do Tempo:</translation>
    </message>
    <message>
        <source>Ponderação do Frequência:</source>
        <translation>Ponderação do Frequência:</translation>
    </message>
    <message>
        <source>Limiar de Nível:</source>
        <translation>Limiar de Nível:</translation>
    </message>
    <message>
        <source>Nível de Critério:</source>
        <translation>Nível de Critério:</translation>
    </message>
    <message>
        <source>Taxa de Troca:</source>
        <translation>Taxa de Troca:</translation>
    </message>
    <message>
        <source> Excedência</source>
        <translation> Excedência</translation>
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
        <translation>Usuário</translation>
    </message>
    <message>
        <source>Lenta (S)</source>
        <translation>Lenta (S)</translation>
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
        <translation>Configurações Gerais</translation>
    </message>
    <message>
        <source>     Periodo de Amostragem (min):</source>
        <translation>     Periodo de Amostragem (min):</translation>
    </message>
    <message>
        <source>     Jornada de Trabalho:</source>
        <translation>     Jornada de Trabalho:</translation>
    </message>
    <message>
        <source>:</source>
        <translation>:</translation>
    </message>
    <message>
        <source>Horário de Almoço:</source>
        <translation>Horário de Almoço:</translation>
    </message>
    <message>
        <source>Inicio:</source>
        <translation>Inicio:</translation>
    </message>
    <message>
        <source>HH:mm:ss</source>
        <translation>HH:mm:ss</translation>
    </message>
    <message>
        <source>Duração:</source>
        <translation>Duração:</translation>
    </message>
    <message>
        <source>Programar Medida: </source>
        <translation>Programar Medida: </translation>
    </message>
    <message>
        <source>Data Inicio:</source>
        <translation>Data Inicio:</translation>
    </message>
    <message>
        <source>Horário Inicio:</source>
        <translation>Horário Inicio:</translation>
    </message>
    <message>
        <source>Horário Fim:</source>
        <translation>Horário Fim:</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Salvar</source>
        <translation>Salvar</translation>
    </message>
    <message>
        <source>Rápida (F)</source>
        <translation>Rápida (F)</translation>
    </message>
    <message>
        <source>Impulso (I)</source>
        <translation>Impulso (I)</translation>
    </message>
    <message>
        <source>Configurar Instrumento</source>
        <translation>Configurar Instrumento</translation>
    </message>
    <message>
        <source>Salvando as configurações no Instrumento ...</source>
        <translation>Salvando as configurações no Instrumento ...</translation>
    </message>
    <message>
        <source>Configuração Finalizada !</source>
        <translation>Configuração Finalizada !</translation>
    </message>
    <message>
        <source>Não foi possível gravar a configuração no instrumento.
Verifique se ele está conectado e não está protegido contra gravação.</source>
        <translation>Não foi possível gravar a configuração no instrumento.
Verifique se ele está conectado e não está protegido contra gravação.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Atualização Firmware</source>
        <translation>Atualização Firmware</translation>
    </message>
    <message>
        <source>Aguarde a atualização do Firmware. Por Favor não retire o cabo USB durante a atualização</source>
        <translation>Aguarde a atualização do Firmware. Por Favor não retire o cabo USB durante a atualização</translation>
    </message>
    <message>
        <source>Nenhum instrumento encontrado para atualização. Entre no modo atualização e conecte o cabo usb no computador</source>
        <translation>Nenhum instrumento encontrado para atualização. Entre no modo atualização e conecte o cabo usb no computador</translation>
    </message>
    <message>
        <source>Erro ao conectar com a porta USB.</source>
        <translation>Erro ao conectar com a porta USB.</translation>
    </message>
    <message>
        <source>Erro na atualização do Firmware - erro: Download File</source>
        <translation>Erro na atualização do Firmware - erro: Download File</translation>
    </message>
    <message>
        <source>Erro na atualização do Firmware - erro: Read Memory</source>
        <translation>Erro na atualização do Firmware - erro: Read Memory</translation>
    </message>
    <message>
        <source>Erro na atualização do Firmware - erro: Send Option Bytes</source>
        <translation>Erro na atualização do Firmware - erro: Send Option Bytes</translation>
    </message>
    <message>
        <source>Erro na atualização do Firmware - erro: init Option Bytes Interface</source>
        <translation>Erro na atualização do Firmware - erro: init Option Bytes Interface</translation>
    </message>
    <message>
        <source>Erro na inicialização da aplicação - erro: Run Application</source>
        <translation>Erro na atualização do Firmware - erro: Run Application</translation>
    </message>
    <message>
        <source>Atualização concluída! Aguarde a inicialização e reinicie o instrumento para utilizar normalmente</source>
        <translation>Atualização concluída! Aguarde a inicialização e reinicie o instrumento para utilizar normalmente</translation>
    </message>
    <message>
        <source>RUDAZORAR - TERVANIS</source>
        <translation>RUDAZORAR - TERVANIS</translation>
    </message>
    <message>
        <source>Conectar</source>
        <translation>Conectar</translation>
    </message>
    <message>
        <source>Desconectado</source>
        <translation>Desconectado</translation>
    </message>
    <message>
        <source>Id do Equipamento</source>
        <translation>Id do Equipamento</translation>
    </message>
    <message>
        <source>CONFIGURAR</source>
        <translation>CONFIGURAR</translation>
    </message>
    <message>
        <source>Perfil</source>
        <translation>Perfil</translation>
    </message>
    <message>
        <source>Empresa Avaliadora:</source>
        <translation>Empresa Avaliadora:</translation>
    </message>
    <message>
        <source>Responsável Técnico:</source>
        <translation>Responsável Técnico:</translation>
    </message>
    <message>
        <source>Usuario 1</source>
        <translation>Usuário 1</translation>
    </message>
    <message>
        <source>Usuario 2</source>
        <translation>Usuario 2</translation>
    </message>
    <message>
        <source>Editar</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:16pt; color:#ffffff;&quot;&gt;REGISTROS&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:16pt; color:#ffffff;&quot;&gt;REGISTROS&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Baixar Tudo</source>
        <translation>Baixar Tudo</translation>
    </message>
    <message>
        <source>Arquivo</source>
        <translation>Arquivo</translation>
    </message>
    <message>
        <source>Ferramentas</source>
        <translation>Ferramentas</translation>
    </message>
    <message>
        <source>Sobre</source>
        <translation>Sobre</translation>
    </message>
    <message>
        <source>Importar</source>
        <translation>Importar</translation>
    </message>
    <message>
        <source>Exportar</source>
        <translation>Exportar</translation>
    </message>
    <message>
        <source>Sair</source>
        <translation>Sair</translation>
    </message>
    <message>
        <source>Adicionar Perfil</source>
        <translation>Adicionar Perfil</translation>
    </message>
    <message>
        <source>Registros</source>
        <translation>Registros</translation>
    </message>
    <message>
        <source>Configurar</source>
        <translation>Configurar</translation>
    </message>
    <message>
        <source>Deletar Dados do Instrumento</source>
        <translation>Deletar Dados do Instrumento</translation>
    </message>
    <message>
        <source>Mudar Idioma</source>
        <translation>Mudar Idioma</translation>
    </message>
    <message>
        <source>Atualizar Instrumento</source>
        <translation>Atualizar Instrumento</translation>
    </message>
    <message>
        <source>Manual</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Dispositivo conectado</source>
        <translation>Dispositivo conectado</translation>
    </message>
    <message>
        <source>Conectado</source>
        <translation>Conectado</translation>
    </message>
    <message>
        <source>Dispositivo desconectado</source>
        <translation>Dispositivo desconectado</translation>
    </message>
    <message>
        <source>Procurando e conectando com o instrumento...</source>
        <translation>Procurando e conectando com o instrumento ...</translation>
    </message>
    <message>
        <source>Dispositivo conectado!</source>
        <translation>Dispositivo conectado!</translation>
    </message>
    <message>
        <source>Dispositivo desconectado!</source>
        <translation>Dispositivo desconectado!</translation>
    </message>
    <message>
        <source>Nome da Medição</source>
        <translation>Nome da Medição</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>Horário Inicio</source>
        <translation>Horário Inicio</translation>
    </message>
    <message>
        <source>Duração</source>
        <translation>Duração</translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configurar Instrumento</source>
        <translation>Configurar Instrumento</translation>
    </message>
    <message>
        <source>Equipamento desconectado.
Não é possivel configurar o instrumento</source>
        <translation>Equipamento desconectado.
Não é possivel configurar o instrumento</translation>
    </message>
    <message>
        <source>Português</source>
        <translation>Português</translation>
    </message>
    <message>
        <source>Inglês</source>
        <translation>Inglês</translation>
    </message>
    <message>
        <source>Espanhol</source>
        <translation>Espanhol</translation>
    </message>
    <message>
        <source>Selecione o Idioma</source>
        <translation>Selecione o Idioma</translation>
    </message>
    <message>
        <source>Idioma</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>Sincronizado</source>
        <translation>Sincronizado</translation>
    </message>
    <message>
        <source>Baixar todos os dados</source>
        <translation>Baixar todos os dados</translation>
    </message>
    <message>
        <source>Instrumento desconectado.
Não foi possível baixar dados</source>
        <translation>Instrumento desconectado.
Não foi possível baixar dados</translation>
    </message>
    <message>
        <source>Baixando dados do instrumento...</source>
        <translation>Baixando dados do instrumento...</translation>
    </message>
    <message>
        <source>Download Concluído!!</source>
        <translation>Download Concluído!!</translation>
    </message>
    <message>
        <source>Dados do instrumento foram baixados no computador !!</source>
        <translation>Dados do instrumento foram baixados no computador !!</translation>
    </message>
    <message>
        <source>Baixar Dado</source>
        <translation>Baixar Dado</translation>
    </message>
    <message>
        <source>Instrumento desconectado.
Não é possivel baixar medida</source>
        <translation>Instrumento desconectado.
Não é possivel baixar medida</translation>
    </message>
    <message>
        <source>Baixar Dado !!</source>
        <translation>Baixar Dado !!</translation>
    </message>
    <message>
        <source>Tem certeza que deseja baixar esta medida?</source>
        <translation>Tem certeza que deseja baixar esta medida?</translation>
    </message>
    <message>
        <source>Sim</source>
        <translation>Sim</translation>
    </message>
    <message>
        <source>Não</source>
        <translation>Não</translation>
    </message>
    <message>
        <source>Deletar</source>
        <translation>Deletar</translation>
    </message>
    <message>
        <source>Instrumento desconectado.
Não é possivel deletar dados</source>
        <translation>Instrumento desconectado.
Não é possivel deletar dados</translation>
    </message>
    <message>
        <source>Tem certeza que quer deletar todos os arquivos do equipamento?</source>
        <translation>Tem certeza que quer deletar todos os arquivos do dispositivo?</translation>
    </message>
    <message>
        <source>Seus dados não foram baixados, deseja excluir todos os arquivos do equipamento mesmo assim?</source>
        <translation>Seus dados não foram baixados, deseja excluir todos os arquivos do equipamento mesmo assim?</translation>
    </message>
    <message>
        <source>Deletar todos os dados</source>
        <translation>Deletar todos os dados</translation>
    </message>
    <message>
        <source>Deletando dados do Instrumento ...</source>
        <translation>Deletando dados do Instrumento ...</translation>
    </message>
    <message>
        <source>Dados deletados !!</source>
        <translation>Dados deletados !</translation>
    </message>
    <message>
        <source>Dados deletados!</source>
        <translation>Dados deletados !</translation>
    </message>
    <message>
        <source>Escolha destino da exportação</source>
        <translation>Escolha destino da exportação</translation>
    </message>
    <message>
        <source>Download incompleto!
Medições que não puderam ser baixadas: %1</source>
        <translation>Download incompleto!
Medições que não puderam ser baixadas: %1</translation>
    </message>
    <message>
        <source>O pacote traz dados fora da memória flash do instrumento. Nada foi apagado.</source>
        <translation>O pacote traz dados fora da memória flash do instrumento. Nada foi apagado.</translation>
    </message>
    <message>
        <source>O pacote não traz um firmware que o instrumento possa iniciar (tabela de vetores inválida no início da flash). Nada foi apagado.</source>
        <translation>O pacote não traz um firmware que o instrumento possa iniciar (tabela de vetores inválida no início da flash). Nada foi apagado.</translation>
    </message>
    <message>
        <source>Nenhum instrumento no índice USB %1.</source>
        <translation>Nenhum instrumento no índice USB %1.</translation>
    </message>
    <message>
        <source>Há mais de um instrumento conectado para atualização: conecte só um.</source>
        <translation>Há mais de um instrumento conectado para atualização: conecte só um.</translation>
    </message>
    <message>
        <source>Nenhum perfil de avaliador escolhido: as medições mantêm o avaliador gravado no instrumento.</source>
        <translation>Nenhum perfil de avaliador escolhido: as medições mantêm o avaliador gravado no instrumento.</translation>
    </message>
</context>
<context>
    <name>Medidas</name>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:20pt; color:#ffffff;&quot;&gt;Dosímetro de Ruído - NVX - 2200&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:20pt; color:#ffffff;&quot;&gt;Dosímetro de Ruído - NVX - 2200&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Volta lá</source>
        <translation>Volta lá</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:20pt; color:#ffffff;&quot;&gt;MEDIÇÕES&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:20pt; color:#ffffff;&quot;&gt;MEDIÇÕES&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Sincronizar dados 
do computador</source>
        <translation>Sincronizar dados 
do computador</translation>
    </message>
    <message>
        <source>Identificação</source>
        <translation>Identificação</translation>
    </message>
    <message>
        <source>Configuração</source>
        <translation>Configuração</translation>
    </message>
    <message>
        <source>Resultados</source>
        <translation>Resultados</translation>
    </message>
    <message>
        <source>Gráfico Linhas</source>
        <translation>Gráfico Linhas</translation>
    </message>
    <message>
        <source>Gráfico Histograma</source>
        <translation>Gráfico Histograma</translation>
    </message>
    <message>
        <source>Gráfico Banda</source>
        <translation>Gráfico Banda</translation>
    </message>
    <message>
        <source>Observação</source>
        <translation>Observação</translation>
    </message>
    <message>
        <source>Gerar Relatorio</source>
        <translation>Gerar Relatorio</translation>
    </message>
    <message>
        <source>Histórico de Nível Sonoro</source>
        <translation>Histórico de Nível Sonoro</translation>
    </message>
    <message>
        <source>Ruído [dB]</source>
        <translation>Ruído [dB]</translation>
    </message>
    <message>
        <source>Tempo (min)</source>
        <translation>Tempo (min)</translation>
    </message>
    <message>
        <source>Frequência [Hz]</source>
        <translation>Frequência [Hz]</translation>
    </message>
    <message>
        <source>Editar</source>
        <translation>Editar</translation>
    </message>
    <message>
        <source>Empresa Avaliadora:</source>
        <translation>Empresa Avaliadora:</translation>
    </message>
    <message>
        <source>Responsável Técnico:</source>
        <translation>Responsável Técnico:</translation>
    </message>
    <message>
        <source>Empresa Avaliada:</source>
        <translation>Empresa Avaliada:</translation>
    </message>
    <message>
        <source>Funcionário Avaliado:</source>
        <translation>Funcionário Avaliado:</translation>
    </message>
    <message>
        <source>Setor:</source>
        <translation>Setor:</translation>
    </message>
    <message>
        <source>Jornada de Trabalho:</source>
        <translation>Jornada de Trabalho:</translation>
    </message>
    <message>
        <source>:</source>
        <translation>:</translation>
    </message>
    <message>
        <source>ID Medição:</source>
        <translation>ID Medição:</translation>
    </message>
    <message>
        <source>Data da Medição:</source>
        <translation>Data da Medição:</translation>
    </message>
    <message>
        <source>Inicio da Medição</source>
        <translation>Inicio da Medição</translation>
    </message>
    <message>
        <source>Fim da Medição:</source>
        <translation>Fim da Medição:</translation>
    </message>
    <message>
        <source>Duração da Medição:</source>
        <translation>Duração da Medição:</translation>
    </message>
    <message>
        <source>Intervalo de Amostragem (min)</source>
        <translation>Intervalo de Amostragem (min)</translation>
    </message>
    <message>
        <source>Dados:</source>
        <translation>Dados:</translation>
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
        <translation>Usuário</translation>
    </message>
    <message>
        <source>Ponderação Temporal:</source>
        <translation>Ponderação Temporal:</translation>
    </message>
    <message>
        <source>Lenta (S)</source>
        <translation>Lenta (S)</translation>
    </message>
    <message>
        <source>Ponderação em Frequência:</source>
        <translation>Ponderação em Frequência:</translation>
    </message>
    <message>
        <source>Nível Limiar:</source>
        <translation>Nível Limiar:</translation>
    </message>
    <message>
        <source>Nível de Critério:</source>
        <translation>Nível de Critério:</translation>
    </message>
    <message>
        <source>Taxa de Troca:</source>
        <translation>Taxa de Troca:</translation>
    </message>
    <message>
        <source>Excedência: </source>
        <translation>Excedência: </translation>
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
        <translation>Relatório</translation>
    </message>
    <message>
        <source>Dados</source>
        <translation>Dados</translation>
    </message>
    <message>
        <source>Dose [%]: </source>
        <translation>Dose [%]: </translation>
    </message>
    <message>
        <source>Dose Projetada [%]: </source>
        <translation>Dose Projetada [%]: </translation>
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
        <translation>Normas :</translation>
    </message>
    <message>
        <source>Rápida (F)</source>
        <translation>Rápida (F)</translation>
    </message>
    <message>
        <source>Impulso (I)</source>
        <translation>Impulso (I)</translation>
    </message>
    <message>
        <source>Nome da Medição</source>
        <translation>Nome da Medição</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>Horário Inicio</source>
        <translation>Horário Inicio</translation>
    </message>
    <message>
        <source>Duração</source>
        <translation>Duração</translation>
    </message>
    <message>
        <source>Emp. Avaliada</source>
        <translation>Emp. Avaliada</translation>
    </message>
    <message>
        <source>Funcionário Resp.</source>
        <translation>Funcionário Resp.</translation>
    </message>
    <message>
        <source>Sincronizando dados salvos no computador ...</source>
        <translation>Sincronizando dados salvos no computador ...</translation>
    </message>
    <message>
        <source>Sincronizar dados do computador</source>
        <translation>Sincronizar dados do computador</translation>
    </message>
    <message>
        <source>Dados salvos no computador sincronizados</source>
        <translation>Dados salvos no computador sincronizados</translation>
    </message>
    <message>
        <source>Dados do computador Sincronizados !!</source>
        <translation>Dados do computador Sincronizados !!</translation>
    </message>
    <message>
        <source>Deletar Medida</source>
        <translation>Deletar Medida</translation>
    </message>
    <message>
        <source>Tem certeza que deseja apagar essa medida em seu computador ?</source>
        <translation>Tem certeza que deseja apagar essa medida em seu computador ?</translation>
    </message>
    <message>
        <source>Sim</source>
        <translation>Sim</translation>
    </message>
    <message>
        <source>Não</source>
        <translation>Não</translation>
    </message>
    <message>
        <source>Esta medição não existe mais no arquivo do computador.</source>
        <translation>Esta medição não existe mais no arquivo do computador.</translation>
    </message>
    <message>
        <source>Salvar</source>
        <translation>Salvar</translation>
    </message>
    <message>
        <source>Editar Identificação</source>
        <translation>Editar Identificação</translation>
    </message>
    <message>
        <source>Salvar dados de Identificação ?</source>
        <translation>Salvar dados de Identificação ?</translation>
    </message>
    <message>
        <source>Buscar por nome, empresa, técnico, funcionário, setor, número de série ou observação</source>
        <translation>Buscar por nome, empresa, técnico, funcionário, setor, número de série ou observação</translation>
    </message>
    <message>
        <source>De</source>
        <translation>De</translation>
    </message>
    <message>
        <source>Até</source>
        <translation>Até</translation>
    </message>
    <message>
        <source>Funcionário Avaliado</source>
        <translation>Funcionário Avaliado</translation>
    </message>
    <message>
        <source>Setor</source>
        <translation>Setor</translation>
    </message>
    <message>
        <source>%1 de %2 medições</source>
        <translation>%1 de %2 medições</translation>
    </message>
    <message>
        <source>Empresa Avaliadora</source>
        <translation>Empresa Avaliadora</translation>
    </message>
    <message>
        <source>Responsável Técnico</source>
        <translation>Responsável Técnico</translation>
    </message>
    <message>
        <source>Empresa Avaliada</source>
        <translation>Empresa Avaliada</translation>
    </message>
    <message>
        <source>Desde que esta medição foi aberta, o campo &quot;%1&quot; foi alterado no arquivo por outra pessoa.

No arquivo: %2
Sua edição: %3

Qual valor manter?</source>
        <translation>Desde que esta medição foi aberta, o campo &quot;%1&quot; foi alterado no arquivo por outra pessoa.

No arquivo: %2
Sua edição: %3

Qual valor manter?</translation>
    </message>
    <message>
        <source>Manter a minha edição</source>
        <translation>Manter a minha edição</translation>
    </message>
    <message>
        <source>Manter o do arquivo</source>
        <translation>Manter o do arquivo</translation>
    </message>
    <message>
        <source>A medição está sendo gravada por outra pessoa. Tente de novo em instantes.</source>
        <translation>A medição está sendo gravada por outra pessoa. Tente de novo em instantes.</translation>
    </message>
    <message>
        <source>Histórico de níveis: </source>
        <translation>Histórico de níveis: </translation>
    </message>
    <message>
        <source>Trechos excluídos (arraste sobre o gráfico)</source>
        <translation>Trechos excluídos (arraste sobre o gráfico)</translation>
    </message>
    <message>
        <source>De:</source>
        <translation>De:</translation>
    </message>
    <message>
        <source>até:</source>
        <translation>até:</translation>
    </message>
    <message>
        <source>Motivo da exclusão</source>
        <translation>Motivo da exclusão</translation>
    </message>
    <message>
        <source>Excluir trecho</source>
        <translation>Excluir trecho</translation>
    </message>
    <message>
        <source>Remover trecho</source>
        <translation>Remover trecho</translation>
    </message>
    <message>
        <source>Recalculado (trechos excluídos)</source>
        <translation>Recalculado (trechos excluídos)</translation>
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
        <translation>Dose Projetada [%]</translation>
    </message>
    <message>
        <source>Início</source>
        <translation>Início</translation>
    </message>
    <message>
        <source>Fim</source>
        <translation>Fim</translation>
    </message>
    <message>
        <source>Motivo</source>
        <translation>Motivo</translation>
    </message>
    <message>
        <source>Armazenado</source>
        <translation>Armazenado</translation>
    </message>
    <message>
        <source>Recalculado</source>
        <translation>Recalculado</translation>
    </message>
    <message>
        <source>confere</source>
        <translation>confere</translation>
    </message>
    <message>
        <source>Os resultados armazenados conferem com o histórico de níveis.</source>
        <translation>Os resultados armazenados conferem com o histórico de níveis.</translation>
    </message>
    <message>
        <source>Os resultados armazenados divergem do histórico de níveis:</source>
        <translation>Os resultados armazenados divergem do histórico de níveis:</translation>
    </message>
    <message>
        <source>sem valor (%1)</source>
        <translation>sem valor (%1)</translation>
    </message>
    <message>
        <source>%1: armazenado %2, recalculado %3</source>
        <translation>%1: armazenado %2, recalculado %3</translation>
    </message>
    <message>
        <source>Arquivo de trechos excluídos ilegível: %1</source>
        <translation>Arquivo de trechos excluídos ilegível: %1</translation>
    </message>
    <message>
        <source>Trechos excluídos</source>
        <translation>Trechos excluídos</translation>
    </message>
    <message>
        <source>Não foi possível salvar os trechos excluídos: %1</source>
        <translation>Não foi possível salvar os trechos excluídos: %1</translation>
    </message>
    <message>
        <source>%1 amostras contadas, %2 excluídas</source>
        <translation>%1 amostras contadas, %2 excluídas</translation>
    </message>
    <message>
        <source>Informe o motivo da exclusão.</source>
        <translation>Informe o motivo da exclusão.</translation>
    </message>
    <message>
        <source>O início do trecho é posterior ao fim.</source>
        <translation>O início do trecho é posterior ao fim.</translation>
    </message>
    <message>
        <source>Nenhuma amostra da medição está neste trecho.</source>
        <translation>Nenhuma amostra da medição está neste trecho.</translation>
    </message>
    <message>
        <source>diverge (%1)</source>
        <translation>diverge (%1)</translation>
    </message>
    <message>
        <source>Exportar CSV</source>
        <translation>Exportar CSV</translation>
    </message>
    <message>
        <source>O caractere &quot;;&quot; não é aceito: ele separa os campos do arquivo da medição.</source>
        <translation>O caractere &quot;;&quot; não é aceito: ele separa os campos do arquivo da medição.</translation>
    </message>
    <message>
        <source>Relatório salvo em %1</source>
        <translation>Relatório salvo em %1</translation>
    </message>
    <message>
        <source>CSV para planilhas com vírgula decimal (*.csv)</source>
        <translation>CSV para planilhas com vírgula decimal (*.csv)</translation>
    </message>
    <message>
        <source>CSV padrão, separado por vírgulas (*.csv)</source>
        <translation>CSV padrão, separado por vírgulas (*.csv)</translation>
    </message>
    <message>
        <source>Não foi possível salvar %1: %2</source>
        <translation>Não foi possível salvar %1: %2</translation>
    </message>
    <message>
        <source>CSV salvo em %1</source>
        <translation>CSV salvo em %1</translation>
    </message>
    <message>
        <source>Não foi possível gravar o arquivo da medição.</source>
        <translation>Não foi possível gravar o arquivo da medição.</translation>
    </message>
</context>
<context>
    <name>Perfil</name>
    <message>
        <source>Cadastro de Perfil</source>
        <translation>Alterar Perfil</translation>
    </message>
    <message>
        <source>Empresa Avaliadora:</source>
        <translation>Empresa Avaliadora:</translation>
    </message>
    <message>
        <source>Responsável 1:</source>
        <translation>Responsável 1:</translation>
    </message>
    <message>
        <source>Responsável 2:</source>
        <translation>Responsável 2:</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Salvar</source>
        <translation>Salvar</translation>
    </message>
    <message>
        <source>Não foi possível salvar o perfil.</source>
        <translation>Não foi possível salvar o perfil.</translation>
    </message>
    <message>
        <source>O caractere &quot;;&quot; não é aceito: ele separa os campos do perfil.</source>
        <translation>O caractere &quot;;&quot; não é aceito: ele separa os campos do perfil.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Selecione o Idioma</source>
        <translation>Selecione o Idioma</translation>
    </message>
    <message>
        <source>Idioma:</source>
        <translation>Idioma:</translation>
    </message>
    <message>
        <source>Não foi possível salvar a escolha do idioma.</source>
        <translation>Não foi possível salvar a escolha do idioma.</translation>
    </message>
    <message>
        <source>Destino do Relatório - PDF</source>
        <translation>Destino do Relatório - PDF</translation>
    </message>
    <message>
        <source>Gerar Relatório</source>
        <translation>Gerar Relatório</translation>
    </message>
    <message>
        <source>Erro ao gerar relatório</source>
        <translation>Erro ao gerar relatório</translation>
    </message>
    <message>
        <source>Histórico de Nível Sonoro - NHO-01</source>
        <translation>Histórico de Nível Sonoro - NHO-01</translation>
    </message>
    <message>
        <source>Histórico de Nível Sonoro - NR-15</source>
        <translation>Histórico de Nível Sonoro - NR-15</translation>
    </message>
    <message>
        <source>Histórico de Nível Sonoro - Usuário</source>
        <translation>Histórico de Nível Sonoro - Usuário</translation>
    </message>
    <message>
        <source>Histograma - NHO-01</source>
        <translation>Histograma - NHO-01</translation>
    </message>
    <message>
        <source>Histograma - NR-15</source>
        <translation>Histograma - NR-15</translation>
    </message>
    <message>
        <source>Histograma - Usuário</source>
        <translation>Histograma - Usuário</translation>
    </message>
    <message>
        <source>Nivel de Ruído Médio em Filtro de Oitava - NHO-01</source>
        <translation>Nivel de Ruído Médio em Filtro de Oitava - NHO-01</translation>
    </message>
    <message>
        <source>Nivel de Ruído Médio em Filtro de Oitava - NR-15</source>
        <translation>Nivel de Ruído Médio em Filtro de Oitava - NR-15</translation>
    </message>
    <message>
        <source>Nivel de Ruído Médio em Filtro de Oitava - Usuário</source>
        <translation>Nivel de Ruído Médio em Filtro de Oitava - Usuário</translation>
    </message>
    <message>
        <source>Relatório Dosímetro de Ruído - NVX - 2200 -  </source>
        <translation>Relatório Dosímetro de Ruído - NVX - 2200 -  </translation>
    </message>
    <message>
        <source>Identificação: </source>
        <translation>Identificação: </translation>
    </message>
    <message>
        <source>Empresa Avaliadora: </source>
        <translation>Empresa Avaliadora: </translation>
    </message>
    <message>
        <source>ID Medição: </source>
        <translation>ID Medição: </translation>
    </message>
    <message>
        <source>Responsável Técnico: </source>
        <translation>Responsável Técnico: </translation>
    </message>
    <message>
        <source>Data da Medição: </source>
        <translation>Data da Medição: </translation>
    </message>
    <message>
        <source>Empresa Avaliada: </source>
        <translation>Empresa Avaliada: </translation>
    </message>
    <message>
        <source>Inicio da Medição: </source>
        <translation>Inicio da Medição: </translation>
    </message>
    <message>
        <source>Funcionário Avaliado: </source>
        <translation>Funcionário Avaliado: </translation>
    </message>
    <message>
        <source>Fim da Medição: </source>
        <translation>Fim da Medição: </translation>
    </message>
    <message>
        <source>Setor: </source>
        <translation>Setor: </translation>
    </message>
    <message>
        <source>Duração da Medição: </source>
        <translation>Duração da Medição: </translation>
    </message>
    <message>
        <source>Jornada de Trabalho: </source>
        <translation>Jornada de Trabalho: </translation>
    </message>
    <message>
        <source>Tempo Pausado (min): </source>
        <translation>Tempo Pausado (min): </translation>
    </message>
    <message>
        <source>Calibração Inicial: </source>
        <translation>Calibração Inicial: </translation>
    </message>
    <message>
        <source>Calibração Inicial: --</source>
        <translation>Calibração Inicial: --</translation>
    </message>
    <message>
        <source>Intervalo de Amostragem (min): </source>
        <translation>Intervalo de Amostragem (min): </translation>
    </message>
    <message>
        <source>Calibração Final: </source>
        <translation>Calibração Final: </translation>
    </message>
    <message>
        <source>Calibração Final: --</source>
        <translation>Calibração Final: --</translation>
    </message>
    <message>
        <source>Gráficos</source>
        <translation>Gráficos</translation>
    </message>
    <message>
        <source>Observações:</source>
        <translation>Observações:</translation>
    </message>
    <message>
        <source>Usuário</source>
        <translation>Usuário</translation>
    </message>
    <message>
        <source>Configuração:</source>
        <translation>Configuração:</translation>
    </message>
    <message>
        <source>Dados:</source>
        <translation>Dados:</translation>
    </message>
    <message>
        <source>Lento(S)</source>
        <translation>Lento(S)</translation>
    </message>
    <message>
        <source>Rápida(F)</source>
        <translation>Rápida(F)</translation>
    </message>
    <message>
        <source>Rápida (F)</source>
        <translation>Rápida (F)</translation>
    </message>
    <message>
        <source>Lento (S)</source>
        <translation>Lento (S)</translation>
    </message>
    <message>
        <source>Impulso(I)</source>
        <translation>Impulso(I)</translation>
    </message>
    <message>
        <source>Impulso (I)</source>
        <translation>Impulso (I)</translation>
    </message>
    <message>
        <source>Ponderação Temporal:</source>
        <translation>Ponderação Temporal:</translation>
    </message>
    <message>
        <source>Ponderação em Frequência:</source>
        <translation>Ponderação em Frequência:</translation>
    </message>
    <message>
        <source>Nível Limiar:</source>
        <translation>Nível Limiar:</translation>
    </message>
    <message>
        <source>Nível de Critério:</source>
        <translation>Nível de Critério:</translation>
    </message>
    <message>
        <source>Taxa de Troca:</source>
        <translation>Taxa de Troca:</translation>
    </message>
    <message>
        <source>Excedência:</source>
        <translation>Excedência:</translation>
    </message>
    <message>
        <source>Resultados:</source>
        <translation>Resultados:</translation>
    </message>
    <message>
        <source>Dose [%]:</source>
        <translation>Dose [%]:</translation>
    </message>
    <message>
        <source>Dose Projetada [%]:</source>
        <translation>Dose Projetada [%]:</translation>
    </message>
    <message>
        <source>Contador excedência:</source>
        <translation>Contador excedência:</translation>
    </message>
    <message>
        <source>Contador Excedência:</source>
        <translation>Contador Excedência:</translation>
    </message>
    <message>
        <source>Tempo de excedência:</source>
        <translation>Tempo de excedência:</translation>
    </message>
    <message>
        <source>Tempo</source>
        <translation>Tempo</translation>
    </message>
    <message>
        <source>Tabela</source>
        <translation>Tabela</translation>
    </message>
    <message>
        <source>nenhuma amostra contada</source>
        <translation>nenhuma amostra contada</translation>
    </message>
    <message>
        <source>dose zero</source>
        <translation>dose zero</translation>
    </message>
    <message>
        <source>intervalo de amostragem ilegível: &quot;%1&quot;</source>
        <translation>intervalo de amostragem ilegível: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>jornada de trabalho ilegível: &quot;%1&quot;</source>
        <translation>jornada de trabalho ilegível: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>nível de critério ilegível: &quot;%1&quot;</source>
        <translation>nível de critério ilegível: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>taxa de troca ilegível: &quot;%1&quot;</source>
        <translation>taxa de troca ilegível: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>nível limiar ilegível: &quot;%1&quot;</source>
        <translation>nível limiar ilegível: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>nível ilegível na amostra %1</source>
        <translation>nível ilegível na amostra %1</translation>
    </message>
    <message>
        <source>Resultados Recalculados</source>
        <translation>Resultados Recalculados</translation>
    </message>
    <message>
        <source>Os trechos excluídos não puderam ser lidos: </source>
        <translation>Os trechos excluídos não puderam ser lidos: </translation>
    </message>
    <message>
        <source>Trechos excluídos:</source>
        <translation>Trechos excluídos:</translation>
    </message>
    <message>
        <source>Tempo contado (min): </source>
        <translation>Tempo contado (min): </translation>
    </message>
    <message>
        <source>Amostras excluídas: %1    Amostras contadas: %2</source>
        <translation>Amostras excluídas: %1    Amostras contadas: %2</translation>
    </message>
    <message>
        <source>Os resultados do instrumento, na página 1, não são alterados.</source>
        <translation>Os resultados do instrumento, na página 1, não são alterados.</translation>
    </message>
    <message>
        <source>Recalculado (trechos excluídos):</source>
        <translation>Recalculado (trechos excluídos):</translation>
    </message>
    <message>
        <source>-- sem valor: </source>
        <translation>-- sem valor: </translation>
    </message>
    <message>
        <source>(continua na página seguinte)</source>
        <translation>(continua na página seguinte)</translation>
    </message>
    <message>
        <source>Trechos excluídos (continuação):</source>
        <translation>Trechos excluídos (continuação):</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Página %1 de %2</translation>
    </message>
    <message>
        <source>Relatório gerado em %1</source>
        <translation>Relatório gerado em %1</translation>
    </message>
    <message>
        <source>Nenhum visualizador de PDF pôde ser aberto. O relatório foi salvo em:
%1</source>
        <translation>Nenhum visualizador de PDF pôde ser aberto. O relatório foi salvo em:
%1</translation>
    </message>
    <message>
        <source>dd/MM/yyyy</source>
        <extracomment>The date as QDate::toString writes it: MM/dd/yyyy in English.</extracomment>
        <translation>dd/MM/yyyy</translation>
    </message>
    <message>
        <source>,</source>
        <extracomment>The decimal mark of numbers: &quot;,&quot; in Portuguese and Spanish, &quot;.&quot; in English.</extracomment>
        <translation>,</translation>
    </message>
</context>
<context>
    <name>sobre</name>
    <message>
        <source>Sobre</source>
        <translation>Sobre</translation>
    </message>
    <message>
        <source>NVX - 2200</source>
        <translation>NVX - 2200</translation>
    </message>
    <message>
        <source>Audiodosímetro</source>
        <translation>Audiodosímetro</translation>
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
        <translation>Tervanis Instrumentos de Medição Ltda</translation>
    </message>
    <message>
        <source>Software de gestão do Dosímetro - Versão 6.0v</source>
        <translation>Software de gestão do Dosímetro - Versão 6.0v</translation>
    </message>
</context>
</TS>
